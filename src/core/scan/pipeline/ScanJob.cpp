#include "core/scan/pipeline/ScanJob.h"

#include <utility>

namespace dexorin {

namespace {
TScanProgress ProgressOf(const TSearchStat& s, const std::string& path)
{
    TScanProgress p;
    p.TotalSize = s.TotalSize;
    p.FileCount = s.FileCount;
    p.FolderCount = s.FolderCount;
    p.DiskCount = s.DiskCount;
    p.DescriptionCount = s.DescriptionCount();
    p.ArchiveCount = s.ArchiveCount();
    p.Active = true;
    p.CurrentPath = path;
    return p;
}
} // namespace

TScanJob::TScanJob(TScanRequest request, IVolumeTable& volumes)
    : m_pipeline(std::make_unique<TScanPipeline>(request.Options, std::move(request.Plugins))),
      m_scanner(std::make_unique<TFSScanner>(volumes))
{
    m_pipeline->Attach(*m_scanner);
    m_scanner->Paths = std::move(request.Paths);
    m_scanner->Masks = {"*"};
    m_scanner->OnProgress = [this](const std::string& path, const TSearchStat& statistics) {
        if (m_observer) m_observer->FolderEntered(ProgressOf(statistics, path));
    };
    m_scanner->OnEndScan = [this] {
        if (m_observer) m_observer->ScanEnded();
    };
}

TScanJob::~TScanJob()
{
    // The scanner's destructor aborts and joins the walk; only then may the steps go.
    m_scanner.reset();
    m_pipeline.reset();
}

void TScanJob::Run()
{
    m_scanner->Run();
}

bool TScanJob::Start()
{
    return m_scanner->Start();
}

void TScanJob::Pause()
{
    m_scanner->Pause();
}

void TScanJob::Resume()
{
    m_scanner->Resume();
}

void TScanJob::Abort()
{
    m_scanner->Abort();
}

bool TScanJob::WaitForEnd(std::chrono::milliseconds timeout)
{
    return m_scanner->WaitForEnd(timeout);
}

bool TScanJob::Paused() const
{
    return m_scanner->Paused();
}

TScanProgress TScanJob::Progress() const
{
    return m_scanner->Progress();
}

TOwnedObjects TScanJob::TakeItems()
{
    return m_scanner->TakeItems();
}

const TSearchStat& TScanJob::Statistics() const
{
    return m_scanner->Statistics;
}

const std::vector<TUnreadablePath>& TScanJob::Unreadable() const
{
    return m_scanner->Unreadable;
}

const std::string& TScanJob::Failure() const
{
    return m_scanner->Failure;
}

const std::vector<std::string>& TScanJob::Paths() const
{
    return m_scanner->Paths;
}

} // namespace dexorin
