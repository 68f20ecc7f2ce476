/*
 * Reads field values from content plug-ins (.wdx libraries) into file objects. Prepare loads each
 * plug-in once, takes from its detect string the extensions it applies to, enumerates its fields
 * and keeps all of this in m_table. ExtractPluginValues then asks every applicable, enabled
 * plug-in for each of its fields under that module's lock and stores each nonempty value as Info,
 * keyed by plug-in file name and field name. BuildPluginList works apart from m_table: it opens
 * each plug-in briefly to list its storable fields with running ids. Prepare must run before the
 * hook is used.
 */
#include "core/scan/archive/ContentPlugins.h"

#include "core/scan/archive/PluginAbi.h"
#include "core/scan/archive/RegularFile.h"
#include "core/util/Dates.h"
#include "core/util/Format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <optional>

namespace dexorin {

namespace {

// A plug-in that never ends its field list stops here.
constexpr int kMaxFields = 1024;
// Sizes the interface fixes for names, units and values; the buffers are larger and zeroed so
// that a plug-in overrunning them writes into our slack.
constexpr int kTextMax = 255;
constexpr std::size_t kTextBuffer = 1024;
constexpr std::size_t kValueBuffer = 4096;
// The detect string is read up to this many characters; the buffer gets extra zeroed slack beyond
// it.
constexpr std::size_t kDetectMax = 2000;
// Keys and stored names are cut to this length.
constexpr std::size_t kMaxKey = 255;

// These are the characters allowed inside EXT="..."; any other character ends the name.
bool ExtensionChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// The upper-cased extension of path's file name, without its dot; empty when it has none.
std::string UpperExtensionOf(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : UpperAscii(name.substr(dot + 1));
}

bool LineApplies(const TContentPluginLine& line, const std::string& extension)
{
    // "0" means every file, including files without an extension. It is the value Prepare keeps
    // for a plug-in whose detect string is empty.
    if (line.Extensions == "0") return true;
    if (extension.empty()) return false;
    std::string_view list = line.Extensions;
    // Items separated by bars are compared exactly. The list from ExtensionListOf ends with '|',
    // and its empty last piece never matches, because extension is not empty here.
    while (!list.empty()) {
        const std::size_t bar = list.find('|');
        if (list.substr(0, bar) == extension) return true;
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
    return false;
}

template <typename T>
T ValueAs(const unsigned char* buffer)
{
    // memcpy reads the value from the byte buffer whatever the buffer's alignment.
    T value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

std::string TextOf(const unsigned char* buffer)
{
    const auto* text = reinterpret_cast<const char*>(buffer);
    // The length is bounded even if a plug-in wrote no terminator.
    return {text, strnlen(text, kValueBuffer - 1)};
}

std::string FloatText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string result = text;
    for (char& c : result)
        if (c == '.') c = FormatSettings().DecimalSeparator;
    return result;
}

// The locale's short date and long time; a time of exactly midnight shows the date alone.
std::string DateTimeText(double localDate)
{
    return FormatDateTime(localDate, true);
}

// The stored text of a value of type in buffer; empty when nothing is to be stored.
std::string ValueText(int type, const unsigned char* buffer)
{
    // Non-positive numbers and non-finite floats give empty text, so a 0 is not stored. Booleans
    // always give "True" or "False".
    switch (type) {
    case plugin::ft_numeric_32: {
        const auto v = ValueAs<std::int32_t>(buffer);
        return v > 0 ? std::to_string(v) : std::string();
    }
    case plugin::ft_numeric_64: {
        const auto v = ValueAs<std::int64_t>(buffer);
        return v > 0 ? std::to_string(v) : std::string();
    }
    case plugin::ft_numeric_floating: {
        const auto v = ValueAs<double>(buffer);
        return std::isfinite(v) && v > 0 ? FloatText(v) : std::string();
    }
    case plugin::ft_date: {
        const auto d = ValueAs<plugin::TDateFormat>(buffer);
        return std::to_string(d.Day) + "." + std::to_string(d.Month) + "." + std::to_string(d.Year);
    }
    case plugin::ft_time: {
        const auto t = ValueAs<plugin::TTimeFormat>(buffer);
        return std::to_string(t.Hour) + ":" + std::to_string(t.Minute) + ":" + std::to_string(t.Second);
    }
    case plugin::ft_boolean:
        return ValueAs<std::int32_t>(buffer) != 0 ? "True" : "False";
    case plugin::ft_multiplechoice:
    case plugin::ft_string:
        return TextOf(buffer);
    case plugin::ft_datetime: {
        // The 64-bit file time is turned into a local date; a non-positive result stores nothing.
        const double local = UtcDateToLocal(FileTimeToDate(ValueAs<std::uint64_t>(buffer)));
        return local > 0 ? DateTimeText(local) : std::string();
    }
    case plugin::ft_stringw: {
        // All units but the last are converted, so the text stays within the buffer even without a
        // terminator.
        std::uint16_t units[kValueBuffer / 2];
        std::memcpy(units, buffer, sizeof units);
        return Utf16ZToUtf8(units, std::size(units) - 1);
    }
    default:
        return {};
    }
}

std::vector<TContentPluginLine::TField> EnumerateFields(plugin::ContentGetSupportedFieldFn getField)
{
    std::vector<TContentPluginLine::TField> fields;
    // A plug-in without the export has no fields.
    if (!getField) return fields;
    for (int index = 0; index < kMaxFields; ++index) {
        char name[kTextBuffer] = {};
        char units[kTextBuffer] = {};
        // kTextMax is passed although the buffers are larger. Enumeration ends at ft_nomorefields
        // or after kMaxFields.
        const int type = getField(index, name, units, kTextMax);
        if (type == plugin::ft_nomorefields) break;
        fields.push_back({std::string(name, strnlen(name, kTextMax + 1)), type});
    }
    return fields;
}

// Reads one value, asking the wide export when the narrow one is missing or reports the field as
// not supported.
int GetValue(const TPluginModule& module, const std::string& path, int index, unsigned char* buffer)
{
    auto narrow = reinterpret_cast<plugin::ContentGetValueFn>(module.Symbol("ContentGetValue"));
    auto wide = reinterpret_cast<plugin::ContentGetValueWFn>(module.Symbol("ContentGetValueW"));
    // The wide export is tried when the narrow one is missing or returned -5 or -1. In that case
    // it overwrites the result.
    int result = -5; // ft_notsupported
    if (narrow) {
        // The buffer is zeroed before each call so that text left from an earlier field is not
        // read as this value.
        std::memset(buffer, 0, kValueBuffer);
        // The path is copied because the export takes a modifiable char pointer.
        std::string name = path;
        result = narrow(name.data(), index, 0, buffer, kTextMax, 0);
    }
    if (wide && (result == -5 || result == -1 || !narrow)) {
        std::memset(buffer, 0, kValueBuffer);
        std::vector<std::uint16_t> name = Utf8ToUtf16(path);
        result = wide(name.data(), index, 0, buffer, kTextMax, 0);
    }
    return result;
}

std::string CutTo(std::string text, std::size_t length)
{
    if (text.size() > length) text.resize(length);
    return text;
}

} // namespace

std::string ExtensionListOf(std::string_view detectString)
{
    // Collects each EXT="name" term with a closing quote and a nonempty name, upper-cased and each
    // followed by a bar. For example, EXT="jpg" | EXT="PNG" gives "JPG|PNG|". Terms with other
    // characters before the quote are skipped.
    static constexpr std::string_view kTerm = "EXT=\"";
    std::string list;
    std::size_t pos = 0;
    while ((pos = detectString.find(kTerm, pos)) != std::string_view::npos) {
        std::size_t end = pos + kTerm.size();
        while (end < detectString.size() && ExtensionChar(detectString[end]))
            ++end;
        if (end < detectString.size() && detectString[end] == '"' && end > pos + kTerm.size()) {
            list += detectString.substr(pos + kTerm.size(), end - pos - kTerm.size());
            list += '|';
        }
        // The next search starts just past "EXT=\"", which is enough because a name holds no such
        // term.
        pos += kTerm.size();
    }
    return UpperAscii(list);
}

std::string PluginFieldKey(std::string_view fileName, std::string_view fieldName)
{
    // The key is the file name, the separator and the field name, cut as a whole to kMaxKey.
    std::string key(fileName);
    key += kPluginKeySeparator;
    key += fieldName;
    return CutTo(std::move(key), kMaxKey);
}

void TContentPlugins::Prepare(const TScanOptions& options, const std::vector<std::string>& folders,
                              const std::string& iniName)
{
    // Every call rebuilds the table. The shared states list is kept, so that ExtractPluginValues
    // reads the same list the options carried.
    m_table.clear();
    m_states = options.PluginStates;
    if (!options.PluginsActive || !options.PluginsDescription) return;
    for (const std::string& path : ListPluginFiles(folders, ".wdx")) {
        // A plug-in that fails to load is skipped.
        TPluginModule* module = LoadPersistentModule(path, iniName);
        if (!module) continue;
        // The module's lock is held while its exports are called.
        std::lock_guard guard(module->Lock);
        auto detect =
            reinterpret_cast<plugin::ContentGetDetectStringFn>(module->Symbol("ContentGetDetectString"));
        if (!detect) {
            LogNotUsed(path, "it has no ContentGetDetectString");
            continue;
        }
        char text[kDetectMax + 1 + kTextBuffer] = {};
        detect(text, static_cast<int>(kDetectMax));
        const std::string_view detectString(text, strnlen(text, kDetectMax));
        // The line starts as "0", so a plug-in with an empty detect string applies to every file.
        // A detect string with no usable EXT term leaves the plug-in unused.
        TContentPluginLine line{module->FileName, "0", module, {}};
        if (!detectString.empty()) {
            line.Extensions = ExtensionListOf(detectString);
            if (line.Extensions.empty()) {
                LogNotUsed(path, "its detect string names no extension (" + std::string(detectString) + ")");
                continue;
            }
        }
        line.Fields = EnumerateFields(
            reinterpret_cast<plugin::ContentGetSupportedFieldFn>(module->Symbol("ContentGetSupportedField")));
        m_table.push_back(std::move(line));
    }
}

void TContentPlugins::ExtractPluginValues(const std::string& path, TFileObject& object) const
{
    const std::string extension = UpperExtensionOf(path);
    // The buffer is shared by all calls on one thread and aligned so that 64-bit and floating
    // values fit its start.
    alignas(16) static thread_local unsigned char buffer[kValueBuffer];
    // Plug-ins open the file by name: only a regular file is offered (a FIFO would block them),
    // checked once, when the first plug-in applies.
    std::optional<bool> regular;
    for (const TContentPluginLine& line : m_table) {
        if (!LineApplies(line, extension) || !PluginEnabled(m_states.get(), line.FileName)) continue;
        // The check runs once per file, lazily: a file that no enabled plug-in applies to is never
        // checked. A file that is not regular ends the step for that file.
        if (!regular) regular = IsRegularFile(path);
        if (!*regular) return;
        std::lock_guard guard(line.Module->Lock);
        for (std::size_t index = 0; index < line.Fields.size(); ++index) {
            const int result = GetValue(*line.Module, path, static_cast<int>(index), buffer);
            // A positive result is the value's type; zero or below stores nothing.
            if (result <= 0) continue;
            const std::string text = ValueText(result, buffer);
            if (!text.empty()) object.SetInfo(PluginFieldKey(line.FileName, line.Fields[index].Name), text);
        }
    }
}

TContentPluginHook TContentPlugins::Hook() const
{
    return [this](const std::string& path, TFileObject& object) { ExtractPluginValues(path, object); };
}

std::vector<TPluginEntry> BuildPluginList(const std::vector<std::string>& folders, const std::string& iniName)
{
    std::vector<TPluginEntry> list;
    // Ids run on across all plug-ins, so each field in the list gets a distinct id starting at 0.
    std::int32_t nextId = 0;
    for (const std::string& path : ListPluginFiles(folders, ".wdx")) {
        // Taking the path's module lock keeps this load from running alongside other users of the
        // same library.
        std::lock_guard guard(ModuleLock(path));
        // dlclose below gives the handle back but leaves the library mapped: plug-ins leak what
        // their initialisers allocate when unmapped, and some do not survive a second load.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            LogNotLoaded(path);
            continue;
        }
        auto getField =
            reinterpret_cast<plugin::ContentGetSupportedFieldFn>(dlsym(handle, "ContentGetSupportedField"));
        if (getField) {
            CallSetDefaultParams(handle, false, iniName);
            const std::string fileName(FileNameOf(path));
            TPluginEntry record;
            // The plug-in itself becomes a record entry of kPluginRecordType, and its fields nest
            // under it.
            record.Name = CutTo(fileName, kMaxKey);
            record.FieldType = kPluginRecordType;
            for (const auto& field : EnumerateFields(getField)) {
                // Wide string fields are listed as ft_string, which matches ValueText storing both
                // kinds as UTF-8 text.
                const int type = field.Type == plugin::ft_stringw ? plugin::ft_string : field.Type;
                // Only fields of these types are listed; any other field gets no entry and uses no
                // id.
                if (type != 1 && type != 3 && type != 4 && type != 5 && type != 8 && type != 10) continue;
                TPluginEntry entry;
                entry.Name = CutTo(field.Name, kMaxKey);
                entry.Key = PluginFieldKey(fileName, field.Name);
                entry.FieldType = static_cast<std::uint8_t>(type);
                entry.Id = nextId++;
                record.Fields.push_back(std::move(entry));
            }
            list.push_back(std::move(record));
        } else {
            LogNotUsed(path, "it has no ContentGetSupportedField");
        }
        // The handle is closed whether or not the plug-in had fields.
        dlclose(handle);
    }
    return list;
}

std::vector<TPluginEntry> BuildPluginList(const std::string& folder)
{
    // Lists the plug-ins of a single folder, using BuildPluginList's default ini name.
    return BuildPluginList(std::vector<std::string>{folder});
}

} // namespace dexorin
