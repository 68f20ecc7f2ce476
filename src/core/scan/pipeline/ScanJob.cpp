/*
 * Builds and drives one scan. The constructor makes the pipeline, attaches it to the scanner, then
 * wires the scanner's hooks to the observer and, when content hashes are on, to a hash queue. Run
 * and Start make a fresh queue before each walk. The end hook aborts the queue after an aborted
 * walk and finishes it, so hashes are written on the walking thread before the observer hears of
 * the end. Results are read from the scanner.
 */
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
        if (!m_observer) return;
        TScanProgress progress = ProgressOf(statistics, path);
        AddFigures(progress);
        m_observer->FolderEntered(progress);
    };
    if (m_pipeline->Options().ContentHashes != THashKind::None) {
        // Files found in folders, and files given directly once they are done; never the
        // entries of archives, which the walk does not report.
        m_scanner->OnFindFile = [this](const std::string& folder, PFileObject object) {
            if (object->InArchive || object->ReadProblem() != TReadProblem::None) return;
            std::string path = folder;
            // Joins folder and name with exactly one slash: "/data" or "/data/" with "a.txt" both
            // give "/data/a.txt".
            if (path.empty() || path.back() != '/') path += '/';
            path += object->Name();
            m_hashes->Add(object, std::move(path));
        };
        m_scanner->OnEndScanItem = [this](PFileObject item) {
            // Top-level files and archives are queued by their own path once the scanner is done
            // with them; folders are never hashed.
            if ((item->Kind == okFile || item->Kind == okArchive) &&
                item->ReadProblem() == TReadProblem::None)
                m_hashes->Add(item, std::string(item->Path()));
        };
    }
    m_scanner->OnEndScan = [this] {
        if (m_hashes) {
            // Aborting first keeps Finish from waiting for every file still queued. Finish runs
            // before ScanEnded, so hashes and unreadable entries are in place when the observer is
            // told.
            if (m_scanner->Aborted()) m_hashes->Abort();
            m_hashes->Finish(m_scanner->Unreadable, m_scanner->Statistics.UnreadableCount);
        }
        if (m_observer) m_observer->ScanEnded();
    };
}

void TScanJob::StartHashing()
{
    if (m_pipeline->Options().ContentHashes == THashKind::None) return;
    // Destroying the old queue joins its thread before a new one starts. AfterFirstBlock is copied
    // here, so AfterFirstHashBlock must be set before Run or Start.
    m_hashes.reset();
    m_hashes = std::make_unique<THashQueue>(m_pipeline->Options().ContentHashes);
    m_hashes->AfterFirstBlock = AfterFirstHashBlock;
}

void TScanJob::AddFigures(TScanProgress& progress) const
{
    if (!m_hashes) return;
    progress.HashedBytes = m_hashes->BytesHashed();
    progress.HashRate = m_hashes->Rate();
}

TScanJob::~TScanJob()
{
    // The scanner's destructor aborts and joins the walk; only then may the steps go.
    if (m_hashes) m_hashes->Abort();
    // The queue was aborted above so that, if a walk is still ending, the end hook's Finish does
    // not wait for all queued files while the scanner joins it.
    m_scanner.reset();
    m_hashes.reset();
    m_pipeline.reset();
}

void TScanJob::Run()
{
    StartHashing();
    m_scanner->Run();
}

bool TScanJob::Start()
{
    // Refused before StartHashing, which would otherwise replace the queue that the running walk's
    // hooks still use.
    if (m_scanner->Progress().Active) return false;
    StartHashing();
    return m_scanner->Start();
}

void TScanJob::Pause()
{
    m_scanner->Pause();
    if (m_hashes) m_hashes->Pause();
}

void TScanJob::Resume()
{
    m_scanner->Resume();
    if (m_hashes) m_hashes->Resume();
}

void TScanJob::Abort()
{
    m_scanner->Abort();
    if (m_hashes) m_hashes->Abort();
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
    TScanProgress progress = m_scanner->Progress();
    AddFigures(progress);
    return progress;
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
