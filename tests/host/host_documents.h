// The test host's open documents in its two views, its answers to the document and text queries,
// and the record of what it was asked to activate and save.
#pragma once
#include <windows.h>
#include <map>
#include <set>
#include <string>
#include <vector>

struct HostDocuments {
    std::vector<std::wstring> views[2];   // full names; a name without a folder was never saved
    int current[2] = {0, 0};              // current document of each view; a test may set it negative
    int activeView = 0;
    std::wstring currentWord;
    std::wstring nppDirectory;            // the folder of the test program unless a test sets another
    std::map<int, LRESULT> countAnswers;  // NPPM_GETNBOPENFILES selector -> answer, instead of the real count
    std::set<UINT> refusedQueries;        // text queries answered without writing anything
    std::map<UINT, std::wstring> fixedAnswers;   // text queries answered with this text
    // In order: "activate <view> <index>", "save current <name>", "save all", "save file <name>".
    std::vector<std::wstring> events;
};

extern HostDocuments hostDocuments;

// Starts a fresh, empty model and makes the host answer the document and text queries from it.
HostDocuments& hostUseDocuments();
// The host stops answering those queries; other handlers (the folder answers) take them again.
void hostStopUsingDocuments();
// The active view's current document, or the empty text when there is none.
std::wstring hostActiveDocument();
