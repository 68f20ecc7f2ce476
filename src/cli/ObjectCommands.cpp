// show and comment: one object's every field, and its comment.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Export.h"
#include "cli/Failure.h"
#include "cli/Text.h"
#include "core/browse/MediaPaths.h"
#include "core/scan/info/InfoNames.h"
#include "core/util/Format.h"

#include <iostream>
#include <memory>

namespace dexorin::cli {

namespace {
// Arguments shared by show, complete-path and comment. Object holds a tree path, or for
// complete-path a prefix; Comment is used only by comment.
struct TObjectArgs {
    std::string Path;
    std::string Object;
    std::string Comment;
    bool Json = false;
};

// An information value with the names a reader needs: the stored key, a label ("Sample Rate",
// or "plugin.wdx:Field" for a plug-in's field) and the name the command line accepts.
struct TLabelledInfo {
    std::string Key;
    std::string Label;
    std::string Name;
    std::string Value;
};

// Each stored value is paired with its label and its command-line name, in the object's stored
// order.
std::vector<TLabelledInfo> LabelledInfo(const TFileObject& o)
{
    std::vector<TLabelledInfo> out;
    for (const TInfoValue& v : o.Info())
        out.push_back({std::string(v.Key), InfoKeyLabel(v.Key), InfoKeyName(v.Key), std::string(v.Value)});
    return out;
}

std::string LocationOf(const TPicked& p)
{
    // An object with no parent node gets an empty location, which PrintText then omits.
    if (p.ParentNode) return TreePath(p.ParentNode);
    return {};
}

std::string RealPathOf(const TPicked& p)
{
    // An object with its own tree node takes that node's real path; a listed object is located
    // through its parent. When neither resolves, the result is empty.
    if (p.Node) return RealPath(p.Node);
    const auto location = ListedObjectLocation(p.ParentNode, p.Object);
    return location ? location->Path : std::string();
}

void PrintText(const TPicked& p)
{
    const TFileObject& o = *p.Object;
    // An empty value prints no line at all, so "In archive" appears only as "yes" and unset fields
    // are silent.
    const auto line = [](std::string_view label, std::string_view value) {
        if (!value.empty()) std::cout << label << OneLine(value) << '\n';
    };
    line("Caption:        ", ObjectCaption(o));
    line("Name on medium: ", o.Name());
    line("Kind:           ", KindName(o.Kind));
    line("Location:       ", LocationOf(p));
    line("Real path:      ", RealPathOf(p));
    line("Size:           ", FormatThousands(o.Size));
    line("Date:           ", LocalDateText(o.Date));
    // The text form shows only the low 8 bits through this cast, while JSON prints the stored
    // number unchanged.
    line("Attributes:     ", AttributeString(static_cast<std::uint8_t>(o.Attributes)));
    line("In archive:     ", o.InArchive ? "yes" : "");
    line("Volume label:   ", o.VolumeLabel());
    line("Serial number:  ", o.SerialNumber());
    line("File system:    ", o.FileSystem());
    line("Bookmark:       ", o.Bookmark());
    line("Comment:        ", o.Comment());
    // Each line has the form Label (name): value, so the user sees the name the command line
    // accepts.
    for (const TLabelledInfo& l : LabelledInfo(o))
        std::cout << OneLine(l.Label) << " (" << OneLine(l.Name) << "): " << OneLine(l.Value) << '\n';
}

void PrintJson(const TPicked& p)
{
    const TFileObject& o = *p.Object;
    std::cout << "{\"caption\":" << JsonText(ObjectCaption(o)) << ",\"name\":" << JsonText(o.Name())
              << ",\"kind\":\"" << KindName(o.Kind) << "\",\"location\":" << JsonText(LocationOf(p))
              << ",\"real_path\":" << JsonText(RealPathOf(p)) << ",\"size\":" << o.Size << ",\"date\":\""
              << IsoDateText(o.Date) << "\",\"attributes\":" << o.Attributes
              << ",\"in_archive\":" << (o.InArchive ? "true" : "false")
              << ",\"volume_label\":" << JsonText(o.VolumeLabel())
              << ",\"serial_number\":" << JsonText(o.SerialNumber())
              << ",\"file_system\":" << JsonText(o.FileSystem()) << ",\"bookmark\":" << JsonText(o.Bookmark())
              << ",\"comment\":" << JsonText(o.Comment()) << ",\"info\":[";
    bool first = true;
    for (const TLabelledInfo& l : LabelledInfo(o)) {
        // Information is printed as an array of objects that keeps the stored order and all four
        // names.
        std::cout << (first ? "" : ",") << "{\"key\":" << JsonText(l.Key)
                  << ",\"label\":" << JsonText(l.Label) << ",\"name\":" << JsonText(l.Name)
                  << ",\"value\":" << JsonText(l.Value) << '}';
        first = false;
    }
    std::cout << "]}\n";
}

// For shell completion: the tree paths that continue prefix by one caption, with "/" between
// captions unless prefix holds a "\\". Prints nothing for a catalog that cannot be read, nor for an
// encrypted one without its password: a key press never waits at a password prompt.
void RunCompletePath(const TObjectArgs& args, const TContext& context)
{
    std::unique_ptr<TDocument> doc;
    TPasswordOptions passwords = context.Passwords;
    // Prompting is turned off, so an encrypted catalog without a given password fails to open and
    // the function returns with no output.
    passwords.MayPrompt = false;
    try {
        doc = TDocument::Open(args.Path, TAccess::Read, passwords);
    } catch (const TFailure&) {
        return;
    }
    const std::string& prefix = args.Object;
    // A backslash anywhere in the prefix switches the separator. For example, "Disk\Fo" gives head
    // "Disk\" and last "Fo", while "Fo" gives an empty head and matches the root's children.
    const char separator = prefix.find('\\') == std::string::npos ? '/' : '\\';
    const std::size_t cut = prefix.rfind(separator);
    const std::string head = cut == std::string::npos ? "" : prefix.substr(0, cut + 1);
    const std::string last = cut == std::string::npos ? prefix : prefix.substr(cut + 1);
    // If the head names no node, nothing is printed.
    const TTreeNode* parent = head.empty() ? doc->RootNode() : doc->FindNode(head);
    if (!parent) return;
    // The caption's start is compared case-insensitively. Each match ends with the separator so
    // the next completion goes one level deeper.
    for (const auto& child : parent->Children)
        if (child->Text.size() >= last.size() &&
            SameTextIgnoringCase(child->Text.substr(0, last.size()), last))
            std::cout << head << child->Text << separator << '\n';
}

void RunShow(const TObjectArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    const TPicked picked = doc->PickAt(args.Object);
    if (args.Json)
        PrintJson(picked);
    else
        PrintText(picked);
}

void RunComment(const TObjectArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Write, context.Passwords);
    const TPicked picked = doc->PickAt(args.Object);
    // An unchanged comment returns before anything is set or saved, so the file is not rewritten.
    if (picked.Object->Comment() == args.Comment) return;
    picked.Object->SetComment(args.Comment);
    // The catalog is marked modified before Save writes it.
    doc->Catalog.Modified = true;
    doc->Save();
}
} // namespace

void AddObjectCommands(CLI::App& app, TContext& context)
{
    auto show = std::make_shared<TObjectArgs>();
    CLI::App* cmd = app.add_subcommand("show", "Show every field of one object: captions, real path, size, "
                                               "dates, attributes, comment, information, bookmark");
    cmd->add_option("catalog", show->Path, "Catalog file")->required();
    cmd->add_option("object", show->Object,
                    "Tree path of the object; a file as its folder's path and its name")
        ->required();
    cmd->add_flag("--json", show->Json, "Print JSON");
    // The callback holds context by reference, so context must outlive the parsed app.
    cmd->callback([show, &context] { RunShow(*show, context); });

    auto complete = std::make_shared<TObjectArgs>();
    cmd = app.add_subcommand("complete-path", "Tree paths that continue a prefix (for shell completion)");
    cmd->group(""); // not listed in --help
    cmd->add_option("catalog", complete->Path)->required();
    // The prefix is optional; when it is empty, the root's children are listed.
    cmd->add_option("prefix", complete->Object);
    cmd->callback([complete, &context] { RunCompletePath(*complete, context); });

    auto comment = std::make_shared<TObjectArgs>();
    cmd = app.add_subcommand("comment", "Set an object's comment, or clear it with an empty text");
    cmd->add_option("catalog", comment->Path, "Catalog file")->required();
    cmd->add_option("object", comment->Object,
                    "Tree path of the object; a file as its folder's path and its name")
        ->required();
    // The text is required, but it may be empty, which clears the comment.
    cmd->add_option("text", comment->Comment, "The comment; \"\" clears it")->required();
    cmd->callback([comment, &context] { RunComment(*comment, context); });
}

} // namespace dexorin::cli
