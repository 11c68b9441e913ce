#pragma once

// Where the main window's controls stand, in twips (15 to a pixel). The
// window's backgrounds are drawn around the same places.
namespace frmUploadToLayout {

struct Box {
    int left, top, width, height;
    [[nodiscard]] constexpr int right() const { return left + width; }
    [[nodiscard]] constexpr int bottom() const { return top + height; }
};

inline constexpr int WindowWidth = 9375;
inline constexpr int WindowHeight = 6930;

// Destination buttons: two rows of four, 735 x 750.
inline constexpr int DestinationWidth = 735;
inline constexpr int DestinationHeight = 750;
inline constexpr int TopRow = 1905;
inline constexpr int SecondRow = 2955;
inline constexpr int Columns[4] = {2865, 3765, 4665, 5550};

inline constexpr Box Settings{8775, 6285, 345, 345};
inline constexpr Box UploadSize{2865, 4035, 3420, 315};
inline constexpr Box ImgSizeLabel{2865, 3795, 3420, 240};
inline constexpr Box DescLabel{225, 4410, 5700, 240};
inline constexpr Box HelpText{225, 420, 6120, 1275};
inline constexpr Box HelpBottom{225, 5535, 6060, 435};
inline constexpr Box Limitation{4530, 5535, 750, 225};
inline constexpr int CloseFromRight = 420;
inline constexpr int CloseTop = 165;
inline constexpr int CloseSide = 300;
// The Exit button's design top, 6660, would put its lower 75 twips past the
// window's edge; it stands on the edge instead.
inline constexpr Box Exit{7635, WindowHeight - 345, 1050, 345};
inline constexpr Box Ads{6540, 1890, 2595, 4185};
inline constexpr Box Progress{0, 0, 5130, 2175};

// The photo intake's controls.
inline constexpr Box DropZone{225, 1905, 2490, 2040};
inline constexpr Box FileCount{225, 2895, 2490, 480}; // inside the drop zone's middle band
// The count over the empty set's pictures (after a Browse, which keeps the
// picture): the room right of the tray and its arrow, clear of the words.
inline constexpr Box FileCountBeside{1875, 2445, 690, 480};
inline constexpr Box TotalSize{225, 4035, 2490, 240};
inline constexpr Box Browse{4125, 6285, 1050, 345};
inline constexpr Box Clear{5310, 6285, 1050, 345};
inline constexpr Box Remarks{225, 4665, 6060, 810};
inline constexpr Box ClearDesc{6135, 4365, 240, 240};

// Inside the progress panel.
inline constexpr Box ProgressTitle{30, 30, 5070, 375};
inline constexpr Box ProgressCaption{255, 645, 4605, 285};
inline constexpr Box ProgressMeter{255, 1020, 4605, 300};
inline constexpr Box ProgressCancel{3810, 1575, 1050, 345};

} // namespace frmUploadToLayout
