#pragma once

// The filters of the main window's file dialogs, in the dialogs' form "Text|*.ext|...",
// translated where they are shown.

#include "core/base/Translation.h"

namespace glyphsmith::gui {

inline constexpr const char* kFirmwareFilter
    = TrNoop("All supported files|*.mbn;*.raw|MBN files (*.mbn)|*.mbn|RAW files (*.raw)|*.raw|All files (*.*)|*.*");
inline constexpr const char* kProjectFilter = TrNoop("IMT files (*.imt)|*.imt|All files (*.*)|*.*");
inline constexpr const char* kPatchFilter = TrNoop("VKP patches (*.vkp)|*.vkp|All files (*.*)|*.*");
// Where a patch is written.
inline constexpr const char* kVkpFilter = TrNoop("VKP files (*.vkp)|*.vkp");
inline constexpr const char* kPngFilter = TrNoop("Portable Network Graphics (*.png)|*.png");
inline constexpr const char* kRawFilter = TrNoop("RAW files (*.raw)|*.raw|All files (*.*)|*.*");
inline constexpr const char* kNamesFilter = TrNoop("Names files (*.xml)|*.xml|All files (*.*)|*.*");

} // namespace glyphsmith::gui
