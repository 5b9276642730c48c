// tools/tatebon-cli/SessionScript.cpp
#include "tools/tatebon-cli/SessionScript.h"

#include <charconv>

#include "platform/Codec.h"
#include "platform/ViewHost.h"  // IDYES, IDNO, IDOK

namespace {

// Turns one line of a session script into a typed SessionLine, or into a reason why it cannot.
// ParseSessionLine drops a trailing CR and hands the line to a CLineParser, whose Parse takes the
// first word and picks the method for that command. These methods draw their operands from one
// shared CWords cursor, so the order of their reads matters. Operands that are numbers are
// range-checked by Number, and a bad line ends in Fail, which fills the caller's error string;
// nullopt with that string empty means a line to skip.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads a line word by word; the free text at its end is taken as it is.
class CWords {
public:
    explicit CWords(std::string_view s) : m_rest(s) {}

    // The next word, or empty at the end of the line.
    std::string_view Next() {
        size_t i = 0;
        while (i < m_rest.size() && IsBlank(m_rest[i]))
            ++i;
        size_t j = i;
        while (j < m_rest.size() && !IsBlank(m_rest[j]))
            ++j;
        const std::string_view word = m_rest.substr(i, j - i);
        // Removes the word but leaves the blank after it, because Text drops exactly one
        // character. After "shot" is read from "shot  a b.png", two blanks remain and Text gives "
        // a b.png".
        m_rest.remove_prefix(j);
        return word;
    }
    // Everything after the blank that ends the last word.
    std::string_view Text() const { return m_rest.empty() ? m_rest : m_rest.substr(1); }
    // Everything after the last word, as it is.
    std::string_view Rest() const { return m_rest; }
    // Looks ahead without consuming, so trailing blanks pass and a surplus operand does not.
    bool AtEnd() const {
        for (char c : m_rest)
            if (!IsBlank(c)) return false;
        return true;
    }

private:
    // A view, not a copy: the line must outlive this object and the words taken from it.
    std::string_view m_rest;
};

std::optional<int64_t> Number(std::string_view word, int64_t nMin, int64_t nMax) {
    // Eighteen digits always fit in int64_t, leading zeros count toward the limit, and the empty
    // word that Next gives for a missing operand fails here.
    if (word.empty() || word.size() > 18) return std::nullopt;
    // from_chars alone would take a minus sign; checking the digits first rejects "-5" whatever
    // the range.
    for (char c : word)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size() || n < nMin || n > nMax)
        return std::nullopt;
    return n;
}

// The parts of one line and the reason for a bad one.
class CLineParser {
public:
    CLineParser(std::string_view strLine, std::string* pError)
        : m_strLine(strLine), m_words(strLine), m_pError(pError) {}

    std::optional<SessionLine> Parse() {
        const std::string_view command = m_words.Next();
        // Returns without touching the error string, which is what tells a skipped line from a bad
        // one. Only the first character is tested, so "#tap 1 2" is a comment too.
        if (command.empty() || command[0] == '#') return std::nullopt;
        if (command == "tap") return Tap();
        if (command == "key") return Key();
        if (command == "menu") return Menu();
        if (command == "wait") return Wait();
        if (command == "shot") return Shot();
        if (command == "expect-page") return ExpectPage();
        if (command == "expect-profile") return ExpectProfile();
        if (command == "expect-item") return ExpectItem();
        if (command == "expect-relayouts") return ExpectRelayouts();
        if (command == "expect-host") return ExpectHost();
        if (command == "answer") return Answer();
        return Fail("unknown command " + std::string(command));
    }

private:
    // Returns nullopt so that a caller can report and leave in one statement. "menu 0" yields
    // "menu 0: expected menu ID, ID from 1 to 65535"; the line is quoted whole from m_strLine,
    // since m_words has been partly consumed by then.
    std::optional<SessionLine> Fail(const std::string& strReason) {
        *m_pError = std::string(m_strLine) + ": " + strReason;
        return std::nullopt;
    }
    std::optional<SessionLine> Usage(const char* szForm) {
        return Fail(std::string("expected ") + szForm);
    }

    std::optional<SessionLine> Tap() {
        // Two separate statements fix the reading order, X before Y. In "tap 5" the second read
        // gets an empty word and the line fails.
        const auto x = Number(m_words.Next(), 0, 99999);
        const auto y = Number(m_words.Next(), 0, 99999);
        if (!x || !y || !m_words.AtEnd()) return Usage("tap X Y");
        return TapLine{static_cast<int>(*x), static_cast<int>(*y)};
    }
    std::optional<SessionLine> Key() {
        const std::string_view name = m_words.Next();
        if (name.empty() || !m_words.AtEnd()) return Usage("key NAME");
        const std::optional<CKeyStroke> key = ParseKeyName(name);
        if (!key) return Fail("unknown key " + std::string(name));
        return KeyLine{*key};
    }
    std::optional<SessionLine> Menu() {
        const auto id = Number(m_words.Next(), 1, 65535);
        if (!id || !m_words.AtEnd()) return Usage("menu ID, ID from 1 to 65535");
        return MenuLine{static_cast<unsigned>(*id)};
    }
    std::optional<SessionLine> Wait() {
        const auto ms = Number(m_words.Next(), 0, kLongestWaitMs);
        // The limit is spelled out in this message, so it has to change together with
        // kLongestWaitMs.
        if (!ms || !m_words.AtEnd()) return Usage("wait MS, MS from 0 to 86400000");
        return WaitLine{*ms};
    }
    std::optional<SessionLine> Shot() {
        const std::string_view file = m_words.Text();
        if (file.empty()) return Usage("shot FILE");
        return ShotLine{std::string(file)};
    }
    std::optional<SessionLine> ExpectPage() {
        const auto page = Number(m_words.Next(), 0, INT32_MAX);
        if (!page || !m_words.AtEnd()) return Usage("expect-page P");
        return ExpectPageLine{static_cast<int>(*page)};
    }
    std::optional<SessionLine> ExpectProfile() {
        constexpr const char* kForm = "expect-profile SECTION/ENTRY=VALUE|SECTION/ENTRY absent";
        const std::string_view text = m_words.Text();
        const size_t nSlash = text.find('/');
        // A slash at 0 would mean an empty section name.
        if (nSlash == std::string_view::npos || nSlash == 0) return Usage(kForm);
        ExpectProfileLine line;
        line.strSection = Utf8ToUtf16(text.substr(0, nSlash));
        // Searching from behind the slash lets a section name hold "=". "A/B=C=D/E" gives section
        // "A", entry "B" and value "C=D/E".
        const size_t nEq = text.find('=', nSlash + 1);
        std::string_view entry;
        // An "=" takes precedence over the suffix: "A/B= absent" expects the value " absent", not
        // a missing entry.
        if (nEq != std::string_view::npos) {
            entry = text.substr(nSlash + 1, nEq - nSlash - 1);
            line.strValue = Utf8ToUtf16(text.substr(nEq + 1));
        } else {
            constexpr std::string_view kAbsent = " absent";
            if (!text.ends_with(kAbsent)) return Usage(kForm);
            // For "Sec/Key absent" the length is 14 - 7 - 3 - 1 = 3, "Key". It cannot go below
            // zero, because the suffix holds no slash and so starts after nSlash.
            entry = text.substr(nSlash + 1, text.size() - kAbsent.size() - nSlash - 1);
        }
        if (entry.empty()) return Usage(kForm);
        line.strEntry = Utf8ToUtf16(entry);
        return line;
    }
    std::optional<SessionLine> ExpectItem() {
        constexpr const char* kForm =
            "expect-item ID WORD..., WORD checked|unchecked|enabled|disabled|text=REST";
        const auto id = Number(m_words.Next(), 1, 65535);
        if (!id) return Usage(kForm);
        ExpectItemLine line;
        line.nId = static_cast<unsigned>(*id);
        bool bAny = false;
        for (std::string_view word = m_words.Next(); !word.empty(); word = m_words.Next()) {
            bAny = true;
            // Next has cut the text at its first blank, so Rest supplies the remainder: "text=Go
            // to  page" joins "Go" and " to  page". A bare "text=" asks for an empty text, which
            // differs from not asking.
            if (word.starts_with("text=")) {
                line.strText =
                    Utf8ToUtf16(std::string(word.substr(5)) + std::string(m_words.Rest()));
                // Rest consumes nothing, so without leaving the loop the words of the text would
                // be read as states.
                break;
            }
            std::optional<bool>* pState = nullptr;
            bool bValue = false;
            if (word == "checked" || word == "unchecked") {
                pState = &line.bChecked;
                bValue = word == "checked";
            } else if (word == "enabled" || word == "disabled") {
                pState = &line.bEnabled;
                bValue = word == "enabled";
            } else {
                return Fail("unknown item state " + std::string(word));
            }
            // Opposite words share one field, so "checked unchecked" is refused just as "checked
            // checked" is.
            if (pState->has_value()) return Fail("item state given twice: " + std::string(word));
            *pState = bValue;
        }
        if (!bAny) return Usage(kForm);
        return line;
    }
    std::optional<SessionLine> ExpectRelayouts() {
        const auto count = Number(m_words.Next(), 0, INT32_MAX);
        if (!count || !m_words.AtEnd()) return Usage("expect-relayouts N");
        return ExpectRelayoutsLine{static_cast<int>(*count)};
    }
    std::optional<SessionLine> ExpectHost() {
        const std::string_view text = m_words.Text();
        if (text.empty()) return Usage("expect-host TEXT");
        return ExpectHostLine{std::string(text)};
    }

    std::optional<SessionLine> Answer() {
        const std::string_view kind = m_words.Next();
        if (kind == "popup") return PopupLine();
        if (kind == "goto") return GotoLine();
        if (kind == "open") return OpenLine();
        if (kind == "box") return BoxLine();
        return Usage("answer popup|goto|open|box ...");
    }
    std::optional<SessionLine> PopupLine() {
        const std::string_view word = m_words.Next();
        if (!m_words.AtEnd()) return Usage("answer popup ID|none");
        // 0 stands for no choice and cannot collide with an ID, as a typed "0" is out of range
        // below.
        if (word == "none") return PopupAnswer{0};
        const auto id = Number(word, 1, 65535);
        if (!id) return Usage("answer popup ID|none, ID from 1 to 65535");
        return PopupAnswer{static_cast<unsigned>(*id)};
    }
    std::optional<SessionLine> GotoLine() {
        const std::string_view word = m_words.Next();
        // "cancel" followed by another word falls through to the usage error.
        if (word == "cancel" && m_words.AtEnd()) return GotoAnswer{std::nullopt};
        if (word != "ok") return Usage("answer goto ok TEXT|cancel");
        // No check for emptiness: "answer goto ok" is OK with an empty text, distinct from the
        // nullopt of a cancel.
        return GotoAnswer{Utf8ToUtf16(m_words.Text())};
    }
    std::optional<SessionLine> OpenLine() {
        const std::string_view path = m_words.Text();
        // The whole rest of the line is compared, so a file of that name needs another spelling,
        // such as "./cancel".
        if (path == "cancel") return OpenAnswer{std::nullopt};
        if (path.empty()) return Usage("answer open PATH|cancel");
        return OpenAnswer{std::string(path)};
    }
    std::optional<SessionLine> BoxLine() {
        const std::string_view word = m_words.Next();
        if (!m_words.AtEnd()) return Usage("answer box yes|no|ok");
        if (word == "yes") return BoxAnswer{IDYES};
        if (word == "no") return BoxAnswer{IDNO};
        if (word == "ok") return BoxAnswer{IDOK};
        return Usage("answer box yes|no|ok");
    }

    std::string_view m_strLine;
    CWords m_words;
    std::string* m_pError;
};

}  // namespace

std::optional<SessionLine> ParseSessionLine(std::string_view strLine, std::string* pError) {
    // Clearing first keeps an earlier line's error from making a skipped line look bad. pError
    // must not be null.
    pError->clear();
    // IsBlank does not count CR, so a CR left here would stick to the last word or end up in a
    // file name.
    if (!strLine.empty() && strLine.back() == '\r') strLine.remove_suffix(1);
    return CLineParser(strLine, pError).Parse();
}
