#pragma once

// The frame delays of a GIF file, read by walking its blocks before the
// kit's loader decodes it (the loader does not give them).

#include <string>
#include <vector>

namespace DuiLib {

// Frame delays in hundredths of a second (0 to 65535), one per image block,
// in file order; empty when the bytes are not a readable GIF. A damaged
// file ends the walk at the damage.
std::vector<int> ScanGifDelays(const std::string& bytes);

}  // namespace DuiLib
