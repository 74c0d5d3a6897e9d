// What WideString's replaceAll, find, keepRight and split cost next to a baseline doing the same job on the same
// text (std::wstring, or a plain loop comparing character by character, through towlower for the searches
// without regard to case), and how the cost grows from half the text to the whole of it. Every row checks its
// result against the baseline's; the program exits with 1 when one differs (a slow time is only reported).
#include "wide_string/wide_string.h"
#include "benchmarks/bench_timing.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

namespace {

const wchar_t unit[] = L"a cat sat ";  // ten characters, one match of "cat"
// Must equal the number of characters in unit, because main divides the text's size by it to print
// how many matches the text holds.
const size_t unitLength = 10;
const int runs = 15;

// Appends whole units until length is reached, then cuts the surplus. The printed match count is
// right for multiples of ten: 1000000 characters hold 100000 matches. With 25, the cut leaves "a
// cat" at the end, so there would be three matches where the division gives two.
std::wstring textOf(size_t length)
{
    std::wstring text;
    text.reserve(length);
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

const size_t none = std::wstring::npos;

// The plain loops of the baselines: every position from from on, the needle compared character by character.
size_t findExactly(const std::wstring& text, const std::wstring& needle, size_t from)
{
    // The bound is written as a sum because text.size() - needle.size() would wrap around for a
    // text shorter than the needle. An empty needle matches at once at from, if from lies within
    // the text.
    for (size_t at = from; at + needle.size() <= text.size(); at++) {
        size_t same = 0;
        while (same < needle.size() && text[at + same] == needle[same])
            same++;
        if (same == needle.size())
            return at;
    }
    return none;
}

// loweredNeedle is the needle already put through towlower.
size_t findLowered(const std::wstring& text, const std::wstring& loweredNeedle, size_t from)
{
    // The text is lowered during the comparison, so that cost falls inside the timed job; the
    // needle is lowered once by the caller, before the clock starts.
    for (size_t at = from; at + loweredNeedle.size() <= text.size(); at++) {
        size_t same = 0;
        while (same < loweredNeedle.size() && (wchar_t)towlower(text[at + same]) == loweredNeedle[same])
            same++;
        if (same == loweredNeedle.size())
            return at;
    }
    return none;
}

// Maps one character to one character, so the result's length can serve as the length of the match
// in the original text.
std::wstring lowered(const std::wstring& text)
{
    std::wstring result;
    for (wchar_t ch : text)
        result += (wchar_t)towlower(ch);
    return result;
}

// Every match, left to right without overlap; find(text, from) gives the next one at or after from.
template <typename Find>
void replaceInWstring(std::wstring& text, size_t searchLength, const std::wstring& replacement, Find find)
{
    // Builds the result in a second string, so the text behind a match is not moved again for each
    // replacement. For "a cat sat " and "tiger", at is 2: "a " and "tiger" are appended, from
    // becomes 5, and " sat " follows as the tail. searchLength must not be 0, or from could stay
    // in place and the loop would not end.
    std::wstring out;
    size_t from = 0, at;
    while ((at = find(text, from)) != none) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + searchLength;
    }
    // With none as the count, append takes the rest. When the last match ends the text, from
    // equals text.size(), which is still valid and appends nothing.
    out.append(text, from, none);
    text.swap(out);
}

// Both times are in milliseconds, the best of the runs; same is judged on what the last run left
// behind.
struct Figures {
    double ours;
    double baseline;
    bool same;  // the two gave the same result
};

// at is a plain function pointer, so the lambdas in the table below can capture nothing and build
// their strings from the text they are given.
struct Measure {
    const char* name;
    const char* baseline;
    bool ratioGoal;  // held to replaceRatioGoal
    Figures (*at)(const std::wstring& text);
};

const double replaceRatioGoal = 3.0;  // replaceAll, exact, over its std::wstring loop
// Linear work gives about 2 and quadratic work about 4, so 2.3 leaves some room for noise.
const double growthGoal = 2.3;        // the cost of twice the text over the cost of the text

Figures replaceExactly(const std::wstring& text, const wchar_t* search, const wchar_t* replacement)
{
    // An optional lets the setup construct a fresh string for each run, outside the clock.
    // replaceAll changes the string it works on, so a second run on the same one would find its
    // matches already replaced.
    std::optional<WideString> string;
    std::wstring copy;
    std::wstring searched = search;
    double ours = bestOf(runs, [&] { string.emplace(text.c_str()); },
                         [&] { string->replaceAll(search, replacement, 1); });
    double baseline = bestOf(runs, [&] { copy = text; }, [&] {
        replaceInWstring(copy, searched.size(), replacement,
                         [&](const std::wstring& in, size_t from) { return in.find(searched, from); });
    });
    return Figures{ours, baseline, copy == string->getBuffer()};
}

const Measure measures[] = {
    {"replaceAll", "std::wstring", true,
     [](const std::wstring& text) { return replaceExactly(text, L"cat", L"tiger"); }},
    {"replaceAll, shrinking", "std::wstring", true,
     [](const std::wstring& text) { return replaceExactly(text, L"cat", L"ox"); }},
    {"replaceAll, no case", "towlower loop", false, [](const std::wstring& text) {
         std::optional<WideString> string;
         std::wstring copy, needle = lowered(L"CAT");
         // The text spells "cat" in lower case, so searching for "CAT" finds something only if
         // case is ignored; an exact search would leave the text unchanged and fail the check.
         double ours = bestOf(runs, [&] { string.emplace(text.c_str()); },
                              [&] { string->replaceAll(L"CAT", L"tiger", 0); });
         double baseline = bestOf(runs, [&] { copy = text; }, [&] {
             replaceInWstring(copy, needle.size(), L"tiger",
                              [&](const std::wstring& in, size_t from) { return findLowered(in, needle, from); });
         });
         return Figures{ours, baseline, copy == string->getBuffer()};
     }},
    // The only match is at the very end, so both read the whole text.
    {"find, match at the end", "plain loop", false, [](const std::wstring& text) {
         std::wstring searched = text + L"dog";
         WideString string(searched.c_str());
         ptrdiff_t found = -1;
         size_t expected = none;
         double ours = bestOf(runs, [] {}, [&] { found = string.find(L"dog", 1); });
         double baseline = bestOf(runs, [] {}, [&] { expected = findExactly(searched, L"dog", 0); });
         // The test for none is needed: a found of -1 converts to the same value as none, so two
         // searches that both missed would otherwise count as agreeing.
         return Figures{ours, baseline, expected != none && (size_t)found == expected};
     }},
    {"find, no case, at the end", "towlower loop", false, [](const std::wstring& text) {
         std::wstring searched = text + L"Dog", needle = lowered(L"DOG");
         WideString string(searched.c_str());
         ptrdiff_t found = -1;
         size_t expected = none;
         double ours = bestOf(runs, [] {}, [&] { found = string.find(L"DOG", 0); });
         double baseline = bestOf(runs, [] {}, [&] { expected = findLowered(searched, needle, 0); });
         return Figures{ours, baseline, expected != none && (size_t)found == expected};
     }},
    {"keepRight (drop half)", "std::wstring", false, [](const std::wstring& text) {
         WideString string(text.size() + 1);
         std::wstring copy;
         ptrdiff_t half = (ptrdiff_t)text.size() / 2;
         // The text is assigned anew before each run because the job shortens the string. The
         // check expects a negative argument to drop that many characters from the front, as
         // erase(0, half) does: 500000 of 1000000.
         double ours = bestOf(runs, [&] { string = text.c_str(); }, [&] { string.keepRight(-half); });
         double baseline = bestOf(runs, [&] { copy = text; }, [&] { copy.erase(0, half); });
         return Figures{ours, baseline, copy == string.getBuffer()};
     }},
};

// Returns whether the pieces equal those that std::wstring cuts.
bool printSplit(size_t pieceCount, size_t textLength)
{
    // One character of each share goes to the comma: 100000 / 1000 - 1 gives pieces of 99, and
    // with 999 commas a text of 99999 characters. textLength must be at least pieceCount, or the
    // subtraction wraps around.
    size_t pieceLength = textLength / pieceCount - 1;
    std::wstring text;
    for (size_t i = 0; i < pieceCount; i++) {
        if (i)
            text += L',';
        text.append(pieceLength, L'p');
    }
    WideString* pieces = nullptr;
    size_t count = 0;
    // split hands over an array that the caller must delete. The setup frees the previous run's
    // array outside the clock, and the last run's stays alive for the checks below.
    double ours = bestOf(runs, [&] { delete[] pieces; pieces = nullptr; },
                         [&] { count = WideString::split(text.c_str(), L",", &pieces, 1); });

    std::vector<std::wstring> baselinePieces;
    double baseline = bestOf(runs, [&] { baselinePieces.clear(); }, [&] {
        size_t from = 0, at;
        while ((at = text.find(L',', from)) != none) {
            baselinePieces.emplace_back(text, from, at - from);
            from = at + 1;
        }
        // The text after the last comma is a piece too, so 999 commas give 1000 pieces.
        baselinePieces.emplace_back(text, from, none);
    });

    bool same = count == baselinePieces.size();
    size_t capacities = 0, lengths = 0;
    for (size_t i = 0; i < count; i++) {
        capacities += pieces[i].capacity();
        lengths += pieces[i].length() + 1;
        // same comes first so that, when split returns a different count, baselinePieces is not
        // read past its end.
        same = same && baselinePieces[i] == pieces[i].getBuffer();
    }
    delete[] pieces;

    printf("split: %zu pieces of a text of %zu characters\n", count, text.size());
    printf("  memory: capacities sum to %zu characters (%.1f MB); the pieces' own texts need %zu (%.1f KB)\n",
           capacities, capacities * sizeof(wchar_t) / 1048576.0, lengths, lengths * sizeof(wchar_t) / 1024.0);
    printf("  time: %.3f ms; std::wstring pieces %.3f ms; ratio %.2f\n", ours, baseline, ours / baseline);
    return same;
}

}  // namespace

int main()
{
    const size_t fullLength = 1000000;
    std::wstring full = textOf(fullLength), half = textOf(fullLength / 2);
    printf("text: %zu characters (%zu bytes) holding %zu matches of \"cat\"; half size: %zu characters\n",
           full.size(), full.size() * sizeof(wchar_t), full.size() / unitLength, half.size());
    printf("%-26s %10s %10s %7s %-14s %12s %7s\n", "operation", "half ms", "full ms", "growth", "baseline",
           "baseline ms", "ratio");

    bool checksPassed = true, replaceRatioMet = true, growthMet = true;
    double highestGrowth = 0;
    const char* steepest = "";
    for (const Measure& measure : measures) {
        // The growth compares WideString with itself at the two sizes, while the ratio to the
        // baseline is taken from the full text alone.
        Figures halfFigures = measure.at(half), fullFigures = measure.at(full);
        double growth = fullFigures.ours / halfFigures.ours, ratio = fullFigures.ours / fullFigures.baseline;
        printf("%-26s %10.3f %10.3f %7.2f %-14s %12.3f %7.2f\n", measure.name, halfFigures.ours, fullFigures.ours,
               growth, measure.baseline, fullFigures.baseline, ratio);
        if (!halfFigures.same || !fullFigures.same) {
            printf("  check FAILED: %s gives another result than its baseline (%s text)\n", measure.name,
                   halfFigures.same ? "full" : fullFigures.same ? "half" : "half and full");
            checksPassed = false;
        }
        if (growth > highestGrowth) {
            highestGrowth = growth;
            steepest = measure.name;
        }
        // One row over the limit settles the goal for the whole table; the steepest row is
        // remembered so that the summary can name it.
        growthMet = growthMet && growth <= growthGoal;
        if (measure.ratioGoal)
            replaceRatioMet = replaceRatioMet && ratio <= replaceRatioGoal;
    }
    printf("goal: replaceAll and replaceAll, shrinking, within %.1f times std::wstring: %s\n", replaceRatioGoal,
           replaceRatioMet ? "met" : "NOT met");
    printf("goal: twice the text at most %.1f times the cost, every row: %s (highest %.2f, %s)\n", growthGoal,
           growthMet ? "met" : "NOT met", highestGrowth, steepest);
    printf("\n");
    // Split runs outside the table, at a single size, so it has no part in the growth goal, but a
    // wrong piece still fails the program.
    if (!printSplit(1000, 100000)) {
        printf("  check FAILED: split gives other pieces than std::wstring\n");
        checksPassed = false;
    }
    printf("\nchecks: %s\n", checksPassed ? "every result equals its baseline's" : "FAILED");
    return checksPassed ? 0 : 1;
}
