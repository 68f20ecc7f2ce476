/*
 * Builds the scan steps from the options and plug-in folders and hands them to a scanner as hooks;
 * the extraction hook runs file information, then content plug-ins.
 */
#include "core/scan/pipeline/ScanPipeline.h"

#include "core/scan/info/FileInformation.h"

#include <utility>

namespace dexorin {

TScanPipeline::TScanPipeline(const TScanOptions& options, TPluginFolders folders)
    : m_options(options), m_folders(std::move(folders))
{
    // Prepare empties the table and loads nothing unless content plug-ins are enabled.
    m_contentPlugins.Prepare(m_options, m_folders.Content);
    // Without BrowseInside no archive interface exists, and Attach gives the scanner an empty
    // archive hook.
    if (m_options.BrowseInside) m_archives = std::make_unique<TArchiveInterface>(m_options, m_folders.Packer);
}

void TScanPipeline::Extract(const TFileAt& at, TFileObject& file, TSearchStat& stats) const
{
    ExtractFileInformation(at, file, m_options, stats);
    if (!m_contentPlugins.Table().empty()) m_contentPlugins.ExtractPluginValues(at.Path(), file);
}

void TScanPipeline::Attach(TFSScanner& scanner)
{
    scanner.Options = m_options;
    // Only the first content folder is passed; an empty list gives an empty path.
    scanner.WDXPath = m_folders.Content.empty() ? std::string() : m_folders.Content.front();
    scanner.ExtractionHook = [this](const TFileAt& at, TFileObject& file, TSearchStat& stats) {
        Extract(at, file, stats);
    };
    scanner.ArchiveHook = m_archives ? m_archives->Hook() : TArchiveHook();
}

} // namespace dexorin
