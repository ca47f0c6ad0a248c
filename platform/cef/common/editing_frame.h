#pragma once

// What the frames of both processes share: the editing commands, which
// reach the engine by its command names (document.execCommand takes the same
// names, without regard to case).

#include "platform/cef/cef_frame.h"

namespace cef_common {

class EditingFrame : public CefFrame {
public:
    void Undo() override { EditingCommand("Undo"); }
    void Redo() override { EditingCommand("Redo"); }
    void Cut() override { EditingCommand("Cut"); }
    void Copy() override { EditingCommand("Copy"); }
    void Paste() override { EditingCommand("Paste"); }
    void Delete() override { EditingCommand("Delete"); }
    void SelectAll() override { EditingCommand("SelectAll"); }

protected:
    // Runs the engine's editing command of that name in the frame.
    virtual void EditingCommand(const char* command) = 0;
};

}  // namespace cef_common
