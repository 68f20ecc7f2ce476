#pragma once
// The message table: every text the program builds at run time (prompts, errors, status lines,
// column names), by key. It starts with the built-in English texts; a language file's `Messages`
// section replaces it as a whole.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dexorin {

class TIniFile;

// One built-in message: its key and English text. Texts hold real line feeds and carriage returns
// where a prompt breaks its lines; "%s" and "%d" are filled in by whoever shows the message.
struct TBuiltInMessage {
    std::string_view Key;
    std::string_view Text;
};

// The built-in messages in their fixed order.
[[nodiscard]] std::span<const TBuiltInMessage> BuiltInMessages();
// The built-in English text of key ("" for a key the program does not know).
[[nodiscard]] std::string_view BuiltInMessage(std::string_view key);

class TMessageTable {
public:
    using TEntry = std::pair<std::string, std::string>;

    // A table filled with the built-in English texts.
    TMessageTable();

    // Empties the table and fills it with the built-in texts again.
    void LoadDefaults();
    void Clear() { m_entries.clear(); }

    // Sets the text of key (matched without regard to ASCII case): replaces an existing entry in
    // place, or appends one. An empty text removes the entry, because an entry with an empty text
    // does not exist.
    void Set(std::string_view key, std::string_view text);

    // The text of key (ignoring ASCII case), or "" when the table has no such entry.
    [[nodiscard]] std::string Message(std::string_view key) const;
    [[nodiscard]] bool Contains(std::string_view key) const;

    // When ini has a `Messages` section: clears the table and adds the section's keys in file order
    // (the built-in texts are gone; a key the file lacks then reads as ""). In the file's values the
    // two-character sequences "\n" and "\r" stand for a line feed and a carriage return, as a value
    // cannot span lines. Returns false and leaves the table alone when there is no such section.
    bool ReplaceFrom(const TIniFile& ini);

    // The entries in order.
    [[nodiscard]] const std::vector<TEntry>& Entries() const { return m_entries; }

private:
    std::vector<TEntry> m_entries;
};

// The text of key in messages, or its built-in English text when messages lacks the key (a
// language file written before the program had the message).
[[nodiscard]] std::string MessageOrBuiltIn(const TMessageTable& messages, std::string_view key);

// Turns the "\n" / "\r" escapes a language file holds back into line breaks (EscapeLineBreaks of
// core/util/Text.h makes them). Every other character, a lone backslash included, is kept.
[[nodiscard]] std::string UnescapeMessageText(std::string_view text);

// The heading of a list column. Built-in columns have ids below zero and take the message of their
// key: -1 STR_NAME, -2 STR_EXT, -3 STR_PATH, -4 STR_SIZE, -5 STR_DATE, -6 STR_ATTR. Any other id
// takes the message whose key is the given key text ("" when the table has none).
[[nodiscard]] std::string ColumnTitle(int columnId, std::string_view key, const TMessageTable& messages);

} // namespace dexorin
