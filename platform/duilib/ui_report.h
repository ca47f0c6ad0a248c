#pragma once

// What the kit tells the program about its skins: a window whose skin builds
// no control, and, while a skin is built, every element, attribute or value
// the kit cannot use. The platform cannot log by itself; the program
// installs the reporter (one for the process, called on the thread that
// builds). Nothing is reported twice and nothing stops the build: the window
// or control goes on without what was reported.

#include <functional>

#include "platform/duilib/ui_base.h"

namespace DuiLib {

class CControlUI;

enum class SkinProblem {
    kNoControl,         // a window's skin built no control; file is the skin as the window named it
    kUnknownTag,        // an element no builder makes: left out, with its children
    kUnknownAttribute,  // an attribute the element does not know: ignored
    kBadValue,          // a number, colour, rectangle, size or picture that does not parse or
                        // is out of range: the attribute keeps what it had
    kMisplaced,         // a font, picture or default list below the window's top level, a
                        // child of a control that holds none, a second root: left out
    kIncludeRefused,    // a skin that would include itself again, or nest too deep: left out
};

struct SkinReport {
    SkinProblem problem = SkinProblem::kNoControl;
    CDuiString file;       // the skin file being built; empty outside a build or for XML text
    CDuiString control;    // the element's tag ("Button", "Window", "Font"), else the class
    CDuiString name;       // the control's name, when it has one
    CDuiString attribute;  // empty for kNoControl and kUnknownTag
    CDuiString value;      // for kIncludeRefused, the refused skin
};

using SkinFailureReporter = std::function<void(const SkinReport& report)>;
void SetSkinFailureReporter(SkinFailureReporter reporter);

// Completes the report from the skin being built on this thread (file,
// element) or, outside a build, from the control, then hands it over.
void ReportSkinProblem(SkinReport report, const CControlUI* control = nullptr);

// Marks the skin that this thread builds until the scope ends: its name as
// the program gave it (empty for XML text) and the file it was read from.
// Scopes nest as skins include others.
class SkinFileScope {
public:
    SkinFileScope(const CDuiString& file, const CDuiString& path);
    ~SkinFileScope();
    SkinFileScope(const SkinFileScope&) = delete;
    SkinFileScope& operator=(const SkinFileScope&) = delete;

    // The element of the innermost skin whose attributes are applied now.
    static void SetElement(const CDuiString& tag, const CDuiString& name);
    // How many skins this thread is building, one inside the other.
    static int Depth();
    // Whether the file is one of them.
    static bool IsBuilding(const CDuiString& path);
};

}  // namespace DuiLib
