// library add|remove|list|update, and searches answered from the catalogs' indexes.
#include "cli/Document.h"
#include "cli/Export.h"
#include "cli/Failure.h"
#include "cli/Library.h"
#include "cli/Text.h"
#include "core/library/Library.h"
#include "core/util/Format.h"

#include <iostream>
#include <memory>

namespace dexorin::cli {

namespace {

// One object found, wherever it was found: in a loaded catalog or in an index.
struct THit {
    std::string Location; // the tree path of its container
    // A view into the index or the catalog object it came from, so it is valid only while that
    // source is alive.
    std::string_view Name;
    std::int64_t Size = 0;
    double Date = 0.0;
    std::uint16_t Attributes = 0;
    bool InArchive = false;
    const TFileObject* Object = nullptr; // for the comment and the information values
};

// Prints hits as "search" does, each with its catalog first when catalog is given.
class THitPrinter {
public:
    // JSON output is one array: the constructor opens it, and Finish must be called once after the
    // last Print to close it.
    explicit THitPrinter(bool json) : m_json(json)
    {
        if (m_json) std::cout << '[';
    }
    void Print(const THit& h, const std::string* catalog)
    {
        if (!m_json) {
            if (catalog) std::cout << OneLine(*catalog) << '\t';
            // The text form is CATALOG<TAB>LOCATION\NAME<TAB>SIZE<TAB>DATE, with the catalog
            // column only when one is given.
            std::cout << OneLine(h.Location) << '\\' << OneLine(h.Name) << '\t' << FormatThousands(h.Size)
                      << '\t' << LocalDateText(h.Date) << '\n';
            return;
        }
        // No comma goes before the first object, so the array stays valid JSON.
        std::cout << (m_first ? "\n" : ",\n") << '{';
        m_first = false;
        if (catalog) std::cout << "\"catalog\":" << JsonText(*catalog) << ',';
        std::cout << "\"name\":" << JsonText(h.Name) << ",\"location\":" << JsonText(h.Location)
                  << ",\"size\":" << h.Size << ",\"date\":\"" << IsoDateText(h.Date)
                  << "\",\"attributes\":" << h.Attributes
                  << ",\"in_archive\":" << (h.InArchive ? "true" : "false")
                  << ",\"comment\":" << JsonText(h.Object ? h.Object->Comment() : std::string_view())
                  << ",\"info\":{";
        if (h.Object) {
            bool first = true;
            for (const TInfoValue& v : h.Object->Info()) {
                std::cout << (first ? "" : ",") << JsonKey(v.Key) << ':' << JsonText(v.Value);
                first = false;
            }
        }
        std::cout << "}}";
    }
    void Finish()
    {
        if (m_json) std::cout << "\n]\n";
    }

private:
    bool m_json;
    bool m_first = true;
};

TIndexQuery IndexQueryOf(const TPreparedSearch& prepared)
{
    return {prepared.Params, prepared.Conditions, SearchDateFormat()};
}

// The hits of index for prepared, or nullopt when the index cannot answer it (or, for JSON, when
// a hit has a comment or information values, which only the catalog holds).
std::optional<std::vector<std::uint32_t>> IndexHits(const TCatalogIndex& index,
                                                    const TPreparedSearch& prepared, bool json)
{
    // Only a search over the whole catalog is tried against the index; any narrower search returns
    // nullopt here and is run on the loaded catalog.
    if (!prepared.WholeCatalog) return std::nullopt;
    std::vector<std::uint32_t> hits;
    bool texts = false;
    const TIndexAnswer answer = index.Search(IndexQueryOf(prepared), [&](std::uint32_t id) {
        hits.push_back(id);
        texts |= index.HasTexts(id);
        return true;
    });
    // The index has no comment or information values, so a JSON search whose hits have them must
    // load the catalog to print them.
    if (answer != TIndexAnswer::Answered || (json && texts)) return std::nullopt;
    return hits;
}

void PrintIndexHits(const TCatalogIndex& index, const std::vector<std::uint32_t>& hits, THitPrinter& printer,
                    const std::string* catalog)
{
    // Hits come in walk order, so consecutive ones mostly share their container.
    std::uint32_t lastParent = UINT32_MAX;
    std::string location;
    for (const std::uint32_t id : hits) {
        // The container path is rebuilt only when the parent changes. Starting lastParent at
        // UINT32_MAX makes the first hit always build it.
        if (index.Parent(id) != lastParent) {
            lastParent = index.Parent(id);
            location = index.ContainerPath(id);
        }
        // Object stays null, so JSON prints an empty comment and info. IndexHits has already
        // refused JSON searches whose hits carry texts.
        printer.Print({location, index.Caption(id), index.Size(id), index.Date(id), index.Attributes(id),
                       index.InArchive(id), nullptr},
                      catalog);
    }
}

void PrintOutcome(const TSearchOutcome& outcome, THitPrinter& printer, const std::string* catalog)
{
    for (std::size_t i = 0; i < outcome.Results.size(); ++i) {
        const TFileObject& o = *outcome.Results.Object(i);
        printer.Print(
            {outcome.Results.PathOf(i), ObjectCaption(o), o.Size, o.Date, o.Attributes, o.InArchive, &o},
            catalog);
    }
}

const char* NoteText(TRefresh what)
{
    switch (what) {
    case TRefresh::Current:
        return "current";
    case TRefresh::Indexed:
        return "indexed";
    case TRefresh::Missing:
        return "missing";
    case TRefresh::NotIndexed:
        return "listed, not indexed";
    case TRefresh::Failed:
        return "failed";
    }
    // Reached only for a value outside the listed cases.
    return "";
}

// One line per catalog that an update did something to; a catalog that cannot be read is named on
// standard error and makes the command fail once all are done.
void ReportNotes(const std::vector<TRefreshNote>& notes, bool quietCurrent)
{
    std::size_t failed = 0;
    for (const TRefreshNote& n : notes) {
        if (n.What == TRefresh::Failed) {
            std::cerr << "dexorin-cli: cannot index '" << OneLine(n.Path) << "': " << OneLine(n.Reason)
                      << '\n';
            ++failed;
        } else if (!(quietCurrent && n.What == TRefresh::Current)) {
            std::cout << NoteText(n.What) << '\t' << OneLine(n.Path) << '\n';
        }
    }
    // The failure is raised after the loop, so every catalog gets its line before the command
    // fails.
    if (failed)
        Fail(std::to_string(failed) + (failed == 1 ? " catalog" : " catalogs") + " could not be indexed");
}

void Check(const Status& s)
{
    if (!s) Fail(OneLine(s.message()));
}

std::string DateOfSeconds(std::int64_t seconds)
{
    // Zero or a negative value means never indexed. For example, 86400 seconds becomes 25569 + 1 =
    // 25570, one day after the Unix epoch on the catalog's scale.
    if (seconds <= 0) return "-";
    // Days since 1899-12-30, the catalog's own date scale, shown as the listings show dates.
    return LocalDateText(25569.0 + static_cast<double>(seconds) / 86400.0);
}

void ListLibrary(bool json)
{
    std::vector<TLibraryEntry> entries;
    Check(ReadLibrary(entries));
    if (json) std::cout << '[';
    bool first = true;
    for (const TLibraryEntry& e : entries) {
        if (json) {
            std::cout << (first ? "\n" : ",\n") << "{\"path\":" << JsonText(e.Path)
                      << ",\"caption\":" << JsonText(e.Caption) << ",\"objects\":" << e.Objects
                      << ",\"total_size\":" << e.TotalSize << ",\"last_indexed\":"
                      << (e.LastIndexed > 0
                              ? "\"" + IsoDateText(25569.0 + double(e.LastIndexed) / 86400.0) + "\""
                              : std::string("null"))
                      << ",\"missing\":" << (e.Missing ? "true" : "false") << '}';
            first = false;
        } else {
            std::cout << OneLine(e.Path) << '\t' << OneLine(e.Caption) << '\t'
                      << FormatThousands(static_cast<std::int64_t>(e.Objects)) << '\t'
                      << FormatThousands(e.TotalSize) << '\t' << DateOfSeconds(e.LastIndexed)
                      << (e.Missing ? "\tmissing" : "") << '\n';
        }
    }
    if (json) std::cout << "\n]\n";
}

} // namespace

bool SearchThroughIndex(const std::string& path, const TSearchArgs& args, bool json)
{
    TCatalogIndex index;
    // A missing or stale index returns false, and the caller then loads the catalog itself.
    if (!OpenCurrentIndex(path, index)) return false;
    const TPreparedSearch prepared = PrepareSearch(args);
    const std::optional<std::vector<std::uint32_t>> hits = IndexHits(index, prepared, json);
    if (!hits) return false;
    THitPrinter printer(json);
    PrintIndexHits(index, *hits, printer, nullptr);
    printer.Finish();
    return true;
}

void SearchLibrary(const TSearchArgs& args, bool json, const TContext& context)
{
    // A library search covers many catalogs, so a place inside one catalog has no meaning and is
    // refused before anything is read.
    if (!args.LookIn.empty()) FailUsage("--in names a place in one catalog; it does not go with --library");
    const TPreparedSearch prepared = PrepareSearch(args);
    std::vector<TLibraryEntry> entries;
    Check(ReadLibrary(entries));
    THitPrinter printer(json);
    std::size_t skipped = 0;
    for (const TLibraryEntry& e : entries) {
        if (IsUnindexedCatalog(e.Path)) continue; // searched only with its password, one at a time
        TCatalogIndex index;
        // Usable only when the index is current for the catalog file as it is now.
        bool usable = bool(OpenCurrentIndex(e.Path, index));
        // A catalog on a medium that is not mounted is answered from the index made when it was last seen.
        if (!usable && !TFileStamp::Of(e.Path).Exists) {
            // The stored index is opened without any currency check. If even that fails, the
            // catalog is passed over silently and is not counted as skipped.
            if (!index.Open(IndexPathOf(e.Path))) continue;
            usable = true;
        }
        if (usable) {
            // When the index cannot answer (a narrow search, or JSON hits with texts), control
            // falls through to loading the catalog.
            if (const auto hits = IndexHits(index, prepared, json)) {
                PrintIndexHits(index, *hits, printer, &e.Path);
                continue;
            }
        }
        // A missing file whose index could not answer yields nothing and is not counted as
        // skipped.
        if (!TFileStamp::Of(e.Path).Exists) continue;
        // A catalog that cannot be read is named and passed over: the others still answer. A
        // search the engine refuses (a mask that is not valid) still fails the command.
        std::unique_ptr<TDocument> doc;
        try {
            doc = TDocument::Open(e.Path, TAccess::Read, context.Passwords);
        } catch (const TFailure& failure) {
            // Flushing first keeps the hits already found ahead of the warning when both streams
            // go to one terminal.
            std::cout.flush();
            std::cerr << "dexorin-cli: skipped '" << OneLine(e.Path) << "': " << OneLine(failure.what())
                      << '\n';
            ++skipped;
            continue;
        }
        // An error from RunSearch is not caught here, so it ends the whole command.
        PrintOutcome(RunSearch(*doc, args), printer, &e.Path);
    }
    printer.Finish();
    // Thrown only after Finish, so JSON output is still a closed array and the partial exit code
    // reports the catalogs left out.
    if (skipped)
        throw TFailure(std::to_string(skipped) + (skipped == 1 ? " catalog" : " catalogs") +
                           " of the library could not be searched",
                       kExitPartial);
}

void NoteSavedCatalog(const std::string& path, const TDocument& doc, bool join)
{
    // A document without a root has nothing to index, and nothing is reported.
    if (!doc.Root()) return;
    if (const Status s = IndexSavedCatalog(path, *doc.Root(), join); !s)
        std::cerr << "dexorin-cli: warning: the library was not updated: " << OneLine(s.message()) << '\n';
}

// Option values live in shared_ptrs captured by the callbacks, because the callbacks run after
// this function has returned.
void AddLibraryCommands(CLI::App& app, TContext& /*context*/)
{
    CLI::App* library = app.add_subcommand(
        "library", "The library of catalogs: a list of catalogs with an index each, searched at once by "
                   "'search --library'");
    // Exactly one of add, remove, list or update must follow "library".
    library->require_subcommand(1);

    auto addPaths = std::make_shared<std::vector<std::string>>();
    CLI::App* add = library->add_subcommand("add", "Add catalogs to the library and index them");
    add->add_option("catalogs", *addPaths, "Catalog files")->required();
    add->callback([addPaths] {
        std::vector<TRefreshNote> notes;
        Check(AddToLibrary(*addPaths, &notes));
        // After add, every catalog is reported, including those already current.
        ReportNotes(notes, false);
    });

    auto removePaths = std::make_shared<std::vector<std::string>>();
    CLI::App* remove = library->add_subcommand("remove", "Remove catalogs from the library (the files stay)");
    remove->add_option("catalogs", *removePaths, "Catalog files")->required();
    remove->callback([removePaths] { Check(RemoveFromLibrary(*removePaths)); });

    auto json = std::make_shared<bool>(false);
    CLI::App* list = library->add_subcommand(
        "list", "One catalog a line: path, caption, objects, total size, last indexed, and 'missing' when "
                "its file is not there");
    list->add_flag("--json", *json, "Print JSON");
    list->callback([json] { ListLibrary(*json); });

    CLI::App* update = library->add_subcommand(
        "update", "Index again the catalogs whose files changed; mark those whose files are missing");
    update->callback([] {
        std::vector<TRefreshNote> notes;
        Check(UpdateLibrary(&notes));
        // Update leaves out catalogs that were already current and reports only those it changed
        // or could not read.
        ReportNotes(notes, true);
    });
}

} // namespace dexorin::cli
