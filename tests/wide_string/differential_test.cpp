// Random sequences of WideString operations on short texts, each step compared with a plain model of the
// class's rules built on std::wstring: null or not, text and capacity.
#include "string_checks.h"
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The rules, stated as directly as std::wstring allows. A capacity of 0 is a null string.
struct Model {
    std::wstring text;
    // Counts characters with the terminator included, so an empty string that isn't null has at
    // least 1.
    size_t capacity = 0;
};

bool isNull(const Model& m)
{
    return m.capacity == 0;
}

size_t lengthOf(const Model& m)
{
    return isNull(m) ? 0 : m.text.size();
}

Model fromText(const wchar_t* text)
{
    if (!text)
        return {};
    // An empty text gives capacity 1 and is not null, while a null text gives capacity 0.
    return {text, wcslen(text) + 1};
}

void assign(Model& target, const Model& source)
{
    // Capacity only grows: assigning a to a string of capacity 4 leaves 4.
    if (target.capacity < source.capacity)
        target.capacity = source.capacity;
    // A null source empties a string that has a buffer but doesn't make it null. The target stays
    // null only if both are.
    if (!isNull(target))
        target.text = isNull(source) ? L"" : source.text;
}

Model joined(const Model& left, const Model& right)
{
    // An empty side gives way to the other as it is, capacity included; an empty string joined
    // with a null one is therefore null.
    if (lengthOf(left) == 0)
        return right;
    if (lengthOf(right) == 0)
        return left;
    // The exact size, whatever room the operands had: ab and c give 4.
    return {left.text + right.text, left.text.size() + right.text.size() + 1};
}

Model joinedText(const Model& left, const wchar_t* text)
{
    if (lengthOf(left) == 0)
        return fromText(text);
    if (!text || !*text)
        return left;
    return joined(left, fromText(text));
}

void keepLeft(Model& m, ptrdiff_t n)
{
    size_t length = lengthOf(m);
    if (length == 0)
        return;
    // A negative n drops characters from the end instead: abcde with 2 gives ab, with -2 it gives
    // abc, and with -5 or less it becomes empty. The capacity stays.
    if (n >= 0)
        m.text = m.text.substr(0, std::min((size_t)n, length));
    else
        m.text = (size_t)-n < length ? m.text.substr(0, length + n) : L"";
}

void keepRight(Model& m, ptrdiff_t n)
{
    if (isNull(m)) {
        // Unlike keepLeft, a negative n turns a null string into an empty one of capacity 1.
        if (n < 0)
            m = {L"", 1};
        return;
    }
    size_t length = m.text.size();
    if (n >= 0) {
        // An n beyond the length keeps the whole text. For abcde, 2 starts at 5 - 2 = 3 and gives
        // de, while -2 drops two from the front and gives cde.
        if ((size_t)n <= length)
            m.text = m.text.substr(length - n);
    } else {
        m.text = (size_t)-n < length ? m.text.substr(-n) : L"";
    }
}

void trim(Model& m, wchar_t ch)
{
    if (lengthOf(m) == 0 || ch == 0)
        return;
    size_t start = m.text.find_first_not_of(ch);
    // Nothing but ch: there is no first character to keep, and substr would throw on npos.
    if (start == std::wstring::npos) {
        m.text.clear();
        return;
    }
    // For xaxbx trimmed of x the first kept index is 1 and the last is 3, so 3 characters remain,
    // axb, with the inner x among them.
    m.text = m.text.substr(start, m.text.find_last_not_of(ch) - start + 1);
}

std::wstring folded(std::wstring text)
{
    // Plain ASCII is enough, since the random texts contain no other letters.
    for (wchar_t& ch : text)
        if (ch >= L'A' && ch <= L'Z')
            ch += 32;
    return text;
}

std::wstring upper(std::wstring text)
{
    for (wchar_t& ch : text)
        if (ch >= L'a' && ch <= L'z')
            ch -= 32;
    return text;
}

size_t findIn(const std::wstring& text, const std::wstring& needle, size_t from, int caseSensitive)
{
    // Folding keeps the length, so a position found in the folded copy is valid in the original
    // text too.
    return caseSensitive ? text.find(needle, from) : folded(text).find(folded(needle), from);
}

ptrdiff_t find(const Model& m, const wchar_t* needle, int caseSensitive)
{
    // An empty needle is not found, whereas std::wstring would report it at 0.
    if (lengthOf(m) == 0 || !needle || !*needle)
        return -1;
    size_t at = findIn(m.text, needle, 0, caseSensitive);
    return at == std::wstring::npos ? -1 : (ptrdiff_t)at;
}

void replaceAll(Model& m, const wchar_t* search, const wchar_t* replacement, int caseSensitive)
{
    // An empty replacement leaves the text alone instead of removing the matches.
    if (lengthOf(m) == 0 || !search || !*search || !replacement || !*replacement)
        return;
    std::wstring result;
    size_t from = 0, at;
    bool replaced = false;
    // Searches the old text and builds the result beside it, so inserted text isn't searched
    // again. In abab, replacing b with xyz finds 1 and 3 and gives axyzaxyz.
    while ((at = findIn(m.text, search, from, caseSensitive)) != std::wstring::npos) {
        result += m.text.substr(from, at - from) + replacement;
        from = at + wcslen(search);
        replaced = true;
    }
    if (!replaced)
        return;
    m.text = result + m.text.substr(from);
    // Grows to fit but doesn't shrink: axyzaxyz needs 9, and a buffer of 20 stays at 20.
    m.capacity = std::max(m.capacity, m.text.size() + 1);
}

std::vector<Model> split(const wchar_t* text, const wchar_t* separator, int caseSensitive)
{
    std::vector<Model> pieces;
    if (!text || !*text || !separator || !*separator)
        return pieces;
    std::wstring whole = text;
    size_t from = 0, at;
    while ((at = findIn(whole, separator, from, caseSensitive)) != std::wstring::npos) {
        // A piece before a separator has room for the rest of the text from its start. In a,b,c
        // the first gets 6 and the second, starting at 2, gets 5 - 2 + 1 = 4.
        pieces.push_back({whole.substr(from, at - from), whole.size() - from + 1});
        from = at + wcslen(separator);
    }
    // The last piece gets room for the whole text, 6 for the c of a,b,c, even though it starts at
    // 4.
    pieces.push_back({whole.substr(from), whole.size() + 1});
    return pieces;
}

Held heldByModel(const Model& m)
{
    return isNull(m) ? nullString() : holding(m.text.c_str(), m.capacity);
}

// Random short texts over a small alphabet, so that matches, case folding and trimming happen often.
class Sequence {
public:
    explicit Sequence(unsigned seed) : random(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Valid until the next call; null now and then.
    const wchar_t* text(int maxLength, bool mayBeNull = true)
    {
        if (mayBeNull && below(10) == 0)
            return nullptr;
        static const wchar_t alphabet[] = L"aAbx,";
        // Four buffers used in turn, because a step such as replaceAll needs two texts at the same
        // time.
        std::wstring& t = texts[next++ % 4];
        t.clear();
        for (int n = below(maxLength + 1); n > 0; n--)
            t += alphabet[below(5)];
        return t.c_str();
    }

private:
    std::mt19937 random;
    std::wstring texts[4];
    int next = 0;
};

const int slotCount = 3;

struct Slots {
    // Optional, so that emplace can put a newly constructed string in the slot. Assigning would
    // keep the old, larger capacity and hide that of the new string.
    std::optional<WideString> strings[slotCount];
    Model models[slotCount];
};

// One random operation on the slots; returns its name for the failure message.
std::string step(Sequence& seq, Slots& s)
{
    // The indices may coincide, which brings in assigning a string to itself and appending it to
    // itself.
    int a = seq.below(slotCount), b = seq.below(slotCount), c = seq.below(slotCount);
    WideString& target = *s.strings[a];
    Model& model = s.models[a];
    const int caseSensitive = seq.below(2);
    switch (seq.below(20)) {
    case 0: {
        const wchar_t* t = seq.text(6);
        target = t;
        assign(model, fromText(t));
        return "assign text";
    }
    case 1:
        target = *s.strings[b];
        assign(model, s.models[b]);
        return "assign string";
    case 2: {
        const wchar_t* t = seq.text(4);
        target += t;
        // Appending goes through assign and keeps the larger buffer: ab with capacity 10 still has
        // 10 after c is added, where a concatenation would have 4.
        assign(model, joinedText(model, t));
        return "append text";
    }
    case 3:
        target += *s.strings[b];
        assign(model, joined(model, s.models[b]));
        return "append string";
    case 4: {
        const wchar_t* t = seq.text(4);
        // Worked out before the slot is replaced, since a and b may be the same slot.
        Model result = joinedText(s.models[b], t);
        s.strings[a].emplace(*s.strings[b] + t);
        s.models[a] = result;
        return "concatenate text";
    }
    case 5: {
        Model result = joined(s.models[b], s.models[c]);
        s.strings[a].emplace(*s.strings[b] + *s.strings[c]);
        s.models[a] = result;
        return "concatenate strings";
    }
    case 6: {
        // From -7 to 7, which goes past the end of many of these short texts in both directions.
        ptrdiff_t n = seq.below(15) - 7;
        target.keepLeft(n);
        keepLeft(model, n);
        return "keepLeft";
    }
    case 7: {
        ptrdiff_t n = seq.below(15) - 7;
        target.keepRight(n);
        keepRight(model, n);
        return "keepRight";
    }
    case 8: {
        const wchar_t chars[] = {0, L'a', L'x', L','};
        wchar_t ch = chars[seq.below(4)];
        target.trim(ch);
        trim(model, ch);
        return "trim";
    }
    case 9:
    // Shares its body with the case above, so replaceAll comes up twice as often as the other
    // single cases.
    case 10: {
        const wchar_t* searchText = seq.text(2);
        const wchar_t* replacement = seq.text(3);
        target.replaceAll(searchText, replacement, caseSensitive);
        replaceAll(model, searchText, replacement, caseSensitive);
        return "replaceAll";
    }
    case 11:
        if (seq.below(2)) {
            target.makeLower();
            if (!isNull(model))
                model.text = folded(model.text);
        } else {
            target.makeUpper();
            if (!isNull(model))
                model.text = upper(model.text);
        }
        return "case";
    case 12: {
        const wchar_t* needle = seq.text(2);
        EXPECT_EQ(target.find(needle, caseSensitive), find(model, needle, caseSensitive)) << "find";
        return "find";
    }
    case 13: {
        ptrdiff_t n = seq.below(15) - 7;
        const Model& source = s.models[b];
        // These copies start from the text alone, so spare capacity of the source is lost: ab in a
        // buffer of 10 gives a copy of capacity 3, even if it is then cut shorter.
        Model result = fromText(isNull(source) ? nullptr : source.text.c_str());
        bool left = seq.below(2);
        left ? keepLeft(result, n) : keepRight(result, n);
        s.strings[a].emplace(left ? s.strings[b]->leftCopy(n) : s.strings[b]->rightCopy(n));
        s.models[a] = result;
        return "leftCopy or rightCopy";
    }
    case 14: {
        const wchar_t* t = seq.text(6);
        ptrdiff_t n = seq.below(15) - 7;
        Model result = fromText(t);
        switch (seq.below(4)) {
        case 0:
            keepLeft(result, n);
            s.strings[a].emplace(WideString::leftOf(t, n));
            break;
        case 1:
            keepRight(result, n);
            s.strings[a].emplace(WideString::rightOf(t, n));
            break;
        case 2:
            trim(result, L'x');
            s.strings[a].emplace(WideString::trimOf(t, L'x'));
            break;
        default:
            replaceAll(result, L"a", L"xy", caseSensitive);
            s.strings[a].emplace(WideString::replaceAllOf(t, L"a", L"xy", caseSensitive));
            break;
        }
        s.models[a] = result;
        return "static form";
    }
    case 15: {
        const Model& source = s.models[b];
        bool copyForm = seq.below(2), lower = seq.below(2);
        // lowerCopy and upperCopy size the result by the text, while lowerOf and upperOf take over
        // the capacity of the source.
        Model result = copyForm ? fromText(isNull(source) ? nullptr : source.text.c_str()) : source;
        if (!isNull(result))
            result.text = lower ? folded(result.text) : upper(result.text);
        if (copyForm)
            s.strings[a].emplace(lower ? s.strings[b]->lowerCopy() : s.strings[b]->upperCopy());
        else
            s.strings[a].emplace(lower ? WideString::lowerOf(*s.strings[b]) : WideString::upperOf(*s.strings[b]));
        s.models[a] = result;
        return "case copy";
    }
    case 16: {
        switch (seq.below(4)) {
        case 0: {
            size_t capacity = seq.below(6);
            s.strings[a].emplace(capacity);
            // A requested capacity of 0 still gives an empty string with room for its terminator,
            // not a null one.
            s.models[a] = {L"", capacity > 1 ? capacity : 1};
            break;
        }
        case 1: {
            const wchar_t* t = seq.text(6);
            s.strings[a].emplace(t);
            s.models[a] = fromText(t);
            break;
        }
        case 2: {
            size_t count = seq.below(4);
            s.strings[a].emplace(L'b', count);
            // A count of 0 is treated as 1, so the string is b with capacity 2.
            s.models[a] = {std::wstring(count > 1 ? count : 1, L'b'), (count > 1 ? count : 1) + 1};
            break;
        }
        default: {
            WideString copy(*s.strings[b]);  // emplace ends the old value first, and a may be b
            s.models[a] = s.models[b];
            s.strings[a].emplace(copy);
            break;
        }
        }
        return "construct";
    }
    case 17: {
        // Not null, since both wcslen and the %ls format need a real text.
        const wchar_t* t = seq.text(6, false);
        if (seq.below(2)) {
            s.strings[a].emplace(WideString::formatted(L"%ls", t));
            // Formatted results are sized in steps of 256: up to 255 characters give 256, and 256
            // characters would give 512.
            s.models[a] = {t, wcslen(t) / 256 * 256 + 256};
        } else {
            target.format(L"%ls", t);
            // format changes an existing string, so a buffer already larger than the step is kept.
            assign(model, {t, wcslen(t) / 256 * 256 + 256});
        }
        return "formatted";
    }
    default: {
        const wchar_t* t = seq.text(8);
        std::wstring text = t ? t : L"";
        const wchar_t* separator = seq.text(2);
        // Passes the null on, which the std::wstring copy can't represent.
        const wchar_t* textArg = t ? text.c_str() : nullptr;
        std::vector<Model> expected = split(textArg, separator, caseSensitive);
        WideString* pieces = nullptr;
        size_t count = WideString::split(textArg, separator, &pieces, caseSensitive);
        EXPECT_EQ(count, expected.size()) << "split count";
        if (count == 0) {
            EXPECT_EQ(pieces, nullptr);
        }
        // Bounded by both counts, so that a wrong count is reported without reading past either
        // array.
        for (size_t i = 0; i < count && i < expected.size(); i++)
            EXPECT_EQ(heldBy(pieces[i]), heldByModel(expected[i])) << "split piece " << i;
        delete[] pieces;
        return "split";
    }
    }
}

TEST(WideStringDifferential, RandomSequencesFollowTheModel)
{
    // A fixed seed repeats the same sequences on each run with the same standard library; the
    // distribution's algorithm may differ in another.
    Sequence seq(20240611);
    for (int sequence = 0; sequence < 4000; sequence++) {
        Slots s;
        for (int i = 0; i < slotCount; i++) {
            const wchar_t* t = seq.text(5);
            s.strings[i].emplace(t);
            s.models[i] = fromText(t);
        }
        for (int stepIndex = 0; stepIndex < 25; stepIndex++) {
            std::string name = step(seq, s);
            for (int i = 0; i < slotCount; i++) {
                // Checks every slot, not just the target, so an operation that changes one of its
                // operands is noticed too. It stops at the first difference, because later steps
                // would build on a state that no longer matches.
                ASSERT_EQ(heldBy(*s.strings[i]), heldByModel(s.models[i]))
                    << "sequence " << sequence << ", step " << stepIndex << " (" << name << "), slot " << i;
            }
        }
    }
}

}  // namespace
