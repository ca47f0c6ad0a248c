/*
 * Hooks a reporter into the skin kit that turns each SkinReport into one line on the "DuiLib"
 * logger; Describe and ControlOf build the parts of a warning line.
 */
#include "common/skin_log/skin_failure_log.h"

#include <string>
#include <utility>

#include "common/logger/logger.h"
#include "platform/duilib/ui_report.h"

namespace {

using DuiLib::SkinProblem;
using DuiLib::SkinReport;

// What became of the reported part, by problem.
const wchar_t* Describe(SkinProblem problem) {
    static const std::pair<SkinProblem, const wchar_t*> kOutcomes[] = {
        {SkinProblem::kUnknownTag, L"unknown element, left out"},
        {SkinProblem::kUnknownAttribute, L"unknown attribute, ignored"},
        {SkinProblem::kBadValue, L"value that does not read, ignored"},
        {SkinProblem::kMisplaced, L"element out of place, left out"},
        {SkinProblem::kIncludeRefused, L"skin that would nest in itself, refused"},
    };
    for (const auto& [kind, outcome] : kOutcomes) {
        if (kind == problem)
            return outcome;
    }
    // Problems with no entry in the table, kNoControl among them, get an empty description.
    return L"";
}

// "Button name=ok" or "Button".
std::wstring ControlOf(const SkinReport& report) {
    // A report with no control name shows "?".
    std::wstring control = report.control.empty() ? L"?" : report.control;
    if (!report.name.empty())
        control += L" name=" + report.name;
    return control;
}

}  // namespace

void InstallSkinFailureLog() {
    DuiLib::SetSkinFailureReporter([](const SkinReport& report) {
        CLogger* log = GetLogger(L"DuiLib");
        // A skin that built no control is logged as an error with its file only.
        if (report.problem == SkinProblem::kNoControl) {
            LogError(log, L"Create xml= %ls filed!", report.file.c_str());
            return;
        }
        std::wstring line = L"Skin " + (report.file.empty() ? L"(xml text)" : report.file) + L", " +
                            ControlOf(report);
        // With attribute "width" and value "x1" the warning reads: Skin main.xml, Button name=ok,
        // width="x1": value that does not read, ignored. A value with no attribute is quoted
        // alone.
        if (!report.attribute.empty())
            line += L", " + report.attribute + L"=\"" + report.value + L"\"";
        else if (!report.value.empty())
            line += L", \"" + report.value + L"\"";
        LogWarn(log, L"%ls: %ls", line.c_str(), Describe(report.problem));
    });
}
