#pragma once
// The view's settings that a scan copies, shared by the view, the scanner and the CLI.

namespace pixolet {

enum class TThumbViewStyle { vsThumbnails, vsTiles, vsIcons, vsLists, vsDetails };
enum class TThumbViewOrientation { voHorizontal, voVertical };
enum class TThumbSortType { stName, stSize, stType, stModified };
enum class TThumbSortOrder { soAscending, soDescending };

}  // namespace pixolet
