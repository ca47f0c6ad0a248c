/*
 * Keeps one process-wide reporter behind a mutex and, for each thread, a stack of the skins being
 * built, so a report can be completed from the innermost skin before it is handed over.
 * SkinFileScope pushes an entry when it is built and pops one when it is destroyed, so scopes must
 * end in the reverse order they began. SetElement rewrites the top entry as each element's
 * attributes are applied, and ReportSkinProblem copies file, tag and name from that entry.
 */
#include "platform/duilib/ui_report.h"

#include <mutex>
#include <vector>

#include "platform/duilib/ui_control.h"

namespace DuiLib {

namespace {

std::mutex g_reporter_mutex;
SkinFailureReporter g_reporter;

struct SkinContext {
    CDuiString file;
    CDuiString path;
    CDuiString tag;
    CDuiString name;
};

// Skins under construction on this thread, the innermost last.
thread_local std::vector<SkinContext> t_building;

}  // namespace

void SetSkinFailureReporter(SkinFailureReporter reporter) {
    std::lock_guard<std::mutex> lock(g_reporter_mutex);
    g_reporter = std::move(reporter);
}

void ReportSkinProblem(SkinReport report, const CControlUI* control) {
    // Only empty fields are filled: a report that already names a file or a control keeps them,
    // and a build context wins over the control passed in.
    if (!t_building.empty()) {
        const SkinContext& context = t_building.back();
        if (report.file.empty())
            report.file = context.file;
        if (report.control.empty()) {
            report.control = context.tag;
            report.name = context.name;
        }
    }
    if (report.control.empty() && control) {
        report.control = control->GetClass();
        report.name = control->GetName();
    }
    // The reporter is copied under the lock, so a concurrent SetSkinFailureReporter cannot replace
    // it mid-call.
    SkinFailureReporter reporter;
    {
        std::lock_guard<std::mutex> lock(g_reporter_mutex);
        reporter = g_reporter;
    }
    // Called outside the lock: a reporter may build a skin of its own.
    if (reporter)
        reporter(report);
}

SkinFileScope::SkinFileScope(const CDuiString& file, const CDuiString& path) {
    t_building.push_back(SkinContext{file, path, CDuiString(), CDuiString()});
}

SkinFileScope::~SkinFileScope() {
    t_building.pop_back();
}

void SkinFileScope::SetElement(const CDuiString& tag, const CDuiString& name) {
    if (t_building.empty())
        return;
    t_building.back().tag = tag;
    t_building.back().name = name;
}

int SkinFileScope::Depth() {
    return static_cast<int>(t_building.size());
}

bool SkinFileScope::IsBuilding(const CDuiString& path) {
    for (const SkinContext& context : t_building) {
        // An empty path never matches, even against a scope that was pushed with an empty path.
        if (!path.empty() && context.path == path)
            return true;
    }
    return false;
}

}  // namespace DuiLib
