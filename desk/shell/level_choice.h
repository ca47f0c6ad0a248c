#pragma once

// Whether the member's last school-level choice changed the level. The
// account windows keep it (they take the choice); the code-search page reads
// it when its tab comes back, to start afresh after a change. Handed to the
// reader when start-up wires the parts.

class LevelChoice {
public:
    virtual ~LevelChoice() = default;
    // True when the last choice changed the level, false when it was the
    // level in force (or none was made).
    virtual bool LastChoiceChangedLevel() const = 0;
};
