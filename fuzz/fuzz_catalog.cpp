// Loads arbitrary bytes as a catalog file. The first byte chooses how: odd values take the rest
// as a whole file; even values take the rest as a plain body, encipher it and load it under an
// encrypted header, so the parser is reached through the decipher path as well.
//
// Whatever loads is then used as the programs use a catalog: every object's size and date
// formatted, the tree searched with size, date and text conditions, and the whole catalog
// exported as JSON and CSV, so hostile values that reach the object tree (huge sizes, dates far
// outside any calendar) are caught where they are used, not only where they are read.
#include "cli/Export.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/crypto/CatalogCipher.h"
#include "core/search/SearchEngine.h"
#include "core/util/Dates.h"
#include "core/util/Format.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {
using namespace dexorin;

void FormatEverything(const TFileObject& root)
{
    std::vector<const TFileObject*> pending{&root};
    std::size_t length = 0;
    while (!pending.empty()) {
        const TFileObject* o = pending.back();
        pending.pop_back();
        length += FormatThousands(o->Size).size() + SizeText(2, o->Size).size() +
                  FormatDateTime(o->Date).size() + FormatDateTime(UtcDateToLocal(o->Date), true).size() +
                  AttributeString(static_cast<std::uint8_t>(o->Attributes)).size();
        if (o->Children)
            for (const TFileObject* child : *o->Children)
                pending.push_back(child);
    }
    (void)length;
}

void SearchEverything(const TFileObject& root)
{
    TConditionList conditions(3);
    conditions[0].Kind = ckFileSize;
    conditions[0].Relation = rlMore;
    conditions[0].Units = unGBytes;
    conditions[0].Value = 1;
    conditions[1].Kind = ckFileDate;
    conditions[1].DateFrom = "01/01/1990";
    conditions[1].DateTo = "12/31/2030";
    conditions[2].Kind = ckComments;
    conditions[2].Text = "a";
    for (const bool combineWithOr : {false, true}) {
        TSearchEngine engine({{"*"}, combineWithOr, true}, conditions, "%m/%d/%Y");
        TSearchStart start;
        start.Object = const_cast<TFileObject*>(&root);
        start.Path = "My Catalog";
        start.TreeNodeCount = 1;
        (void)engine.Run(start);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        std::string header(dexorin::kHeaderSize, '\0');
        header.replace(0, 5, "\x04zke!");
        dexorin::EncipherBody(dexorin::kDefaultPassphrase, reinterpret_cast<std::uint8_t*>(bytes.data()),
                              bytes.size());
        bytes = header + bytes;
    }
    dexorin::TCatalog catalog;
    if (catalog.LoadFromMemory(bytes, "fuzz") && catalog.Root()) {
        FormatEverything(*catalog.Root());
        SearchEverything(*catalog.Root());
        std::ostringstream json, csv;
        dexorin::cli::ExportJson(json, catalog, *catalog.Root(), {"fuzz", catalog.Encrypted});
        dexorin::cli::ExportCsv(csv, *catalog.Root());
    }
    catalog.FreeRoots();
    return 0;
}
