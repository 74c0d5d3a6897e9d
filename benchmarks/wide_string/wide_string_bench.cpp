// What WideString's replaceAll, find, keepRight and split cost next to std::wstring doing the same job, and how
// the cost grows from half the text to the whole of it.
#include "wide_string/wide_string.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

double nowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart * 1000.0 / frequency.QuadPart;
}

// The best of several runs of job, in milliseconds; setup runs before each run, outside the clock.
template <typename Setup, typename Job>
double bestOf(int runs, Setup setup, Job job)
{
    double best = 1e300;
    for (int i = 0; i < runs; i++) {
        setup();
        double start = nowMs();
        job();
        best = std::min(best, nowMs() - start);
    }
    return best;
}

const wchar_t unit[] = L"a cat sat ";  // ten characters, one match of "cat"
const size_t unitLength = 10;
const int runs = 15;

std::wstring textOf(size_t length)
{
    std::wstring text;
    text.reserve(length);
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

void replaceInWstring(std::wstring& text, const std::wstring& search, const std::wstring& replacement)
{
    std::wstring out;
    size_t from = 0, at;
    while ((at = text.find(search, from)) != std::wstring::npos) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + search.size();
    }
    out.append(text, from, std::wstring::npos);
    text.swap(out);
}

struct Figures {
    double ours;
    double baseline;  // negative: none
};

struct Measure {
    const char* name;
    Figures (*at)(const std::wstring& text);
};

volatile ptrdiff_t sink;

const Measure measures[] = {
    {"replaceAll", [](const std::wstring& text) {
         std::optional<WideString> string;
         std::wstring copy;
         double ours = bestOf(runs, [&] { string.emplace(text.c_str()); },
                              [&] { string->replaceAll(L"cat", L"tiger", 1); });
         double baseline = bestOf(runs, [&] { copy = text; }, [&] { replaceInWstring(copy, L"cat", L"tiger"); });
         return Figures{ours, baseline};
     }},
    {"replaceAll, shrinking", [](const std::wstring& text) {
         std::optional<WideString> string;
         std::wstring copy;
         double ours = bestOf(runs, [&] { string.emplace(text.c_str()); },
                              [&] { string->replaceAll(L"cat", L"ox", 1); });
         double baseline = bestOf(runs, [&] { copy = text; }, [&] { replaceInWstring(copy, L"cat", L"ox"); });
         return Figures{ours, baseline};
     }},
    {"replaceAll, no case", [](const std::wstring& text) {
         std::optional<WideString> string;
         double ours = bestOf(runs, [&] { string.emplace(text.c_str()); },
                              [&] { string->replaceAll(L"CAT", L"tiger", 0); });
         return Figures{ours, -1};
     }},
    {"find (no match)", [](const std::wstring& text) {
         WideString string(text.c_str());
         double ours = bestOf(runs, [] {}, [&] { sink = string.find(L"dog", 1); });
         double baseline = bestOf(runs, [] {}, [&] { sink = (ptrdiff_t)text.find(L"dog"); });
         return Figures{ours, baseline};
     }},
    {"find, no case", [](const std::wstring& text) {
         WideString string(text.c_str());
         double ours = bestOf(runs, [] {}, [&] { sink = string.find(L"DOG", 0); });
         return Figures{ours, -1};
     }},
    {"keepRight (drop half)", [](const std::wstring& text) {
         WideString string(text.size() + 1);
         std::wstring copy;
         ptrdiff_t half = (ptrdiff_t)text.size() / 2;
         double ours = bestOf(runs, [&] { string = text.c_str(); }, [&] { string.keepRight(-half); });
         double baseline = bestOf(runs, [&] { copy = text; }, [&] { copy.erase(0, half); });
         return Figures{ours, baseline};
     }},
};

void printSplit(size_t pieceCount, size_t textLength)
{
    size_t pieceLength = textLength / pieceCount - 1;
    std::wstring text;
    for (size_t i = 0; i < pieceCount; i++) {
        if (i)
            text += L',';
        text.append(pieceLength, L'p');
    }
    WideString* pieces = nullptr;
    size_t count = 0;
    double ours = bestOf(runs, [&] { delete[] pieces; pieces = nullptr; },
                         [&] { count = WideString::split(text.c_str(), L",", &pieces, 1); });
    size_t capacities = 0, lengths = 0;
    for (size_t i = 0; i < count; i++) {
        capacities += pieces[i].capacity();
        lengths += pieces[i].length() + 1;
    }
    delete[] pieces;

    std::vector<std::wstring> baselinePieces;
    double baseline = bestOf(runs, [&] { baselinePieces.clear(); }, [&] {
        size_t from = 0, at;
        while ((at = text.find(L',', from)) != std::wstring::npos) {
            baselinePieces.emplace_back(text, from, at - from);
            from = at + 1;
        }
        baselinePieces.emplace_back(text, from, std::wstring::npos);
    });

    printf("split: %zu pieces of a text of %zu characters\n", count, text.size());
    printf("  memory: capacities sum to %zu characters (%.1f MB); the pieces' own texts need %zu (%.1f KB)\n",
           capacities, capacities * sizeof(wchar_t) / 1048576.0, lengths, lengths * sizeof(wchar_t) / 1024.0);
    printf("  time: %.3f ms; std::wstring pieces %.3f ms; ratio %.2f\n", ours, baseline, ours / baseline);
}

}  // namespace

int main()
{
    const size_t fullLength = 1000000;
    std::wstring full = textOf(fullLength), half = textOf(fullLength / 2);
    printf("text: %zu characters (%zu bytes) holding %zu matches of \"cat\"; half size: %zu characters\n",
           full.size(), full.size() * sizeof(wchar_t), full.size() / unitLength, half.size());
    printf("%-24s %10s %10s %7s %14s %7s\n", "operation", "half ms", "full ms", "growth", "baseline ms", "ratio");
    for (const Measure& measure : measures) {
        Figures halfFigures = measure.at(half), fullFigures = measure.at(full);
        printf("%-24s %10.3f %10.3f %7.2f", measure.name, halfFigures.ours, fullFigures.ours,
               fullFigures.ours / halfFigures.ours);
        if (fullFigures.baseline >= 0)
            printf(" %14.3f %7.2f\n", fullFigures.baseline, fullFigures.ours / fullFigures.baseline);
        else
            printf(" %14s %7s\n", "-", "-");
    }
    printf("goals: replaceAll within 3 times the baseline, twice the text at most 2.3 times the cost\n\n");
    printSplit(1000, 100000);
    return 0;
}
