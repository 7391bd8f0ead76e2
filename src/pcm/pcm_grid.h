// src/pcm/pcm_grid.h: what the PCM format grid shows (cell texts, colours, depths), its zoom and its keyboard moves.
#pragma once

#include <functional>
#include <string>

namespace vexa {

// Every function here reads ThePcmStream() and the document's edition.

/// A colour as red, green, blue.
struct GridRgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const GridRgb&, const GridRgb&) = default;
};

inline constexpr GridRgb kGridBlack{0, 0, 0};
inline constexpr GridRgb kGridBlue{0, 0, 255};
inline constexpr GridRgb kGridOrange{255, 165, 0};
inline constexpr GridRgb kGridIdCounterFill{192, 192, 0};
inline constexpr GridRgb kGridSyncFill{0, 255, 255};
inline constexpr GridRgb kGridAsyncFill{255, 0, 0};
inline constexpr GridRgb kGridAsyncBeyondFill{223, 0, 0};
/// Stands for the system's button-face colour: the window puts its palette's colour in its place.
inline constexpr GridRgb kGridButtonFace{-1, -1, -1};
/// The button face darkened by 32 in each component.
inline constexpr GridRgb kGridButtonFaceDark{-2, -2, -2};

/// What a column of the grid is, for its colours.
enum class GridColumnKind { Data, IdCounter, Sync };

/// One cell as drawn: its text, the text's colour and the fill.
struct GridCellLook {
    std::string text;
    GridRgb textColour = kGridBlack;
    GridRgb fill = kGridButtonFace;
    bool async = false;       // the cell holds an asynchronous format
};

/// Display choices of the grid window.
struct GridViewOptions {
    bool showAll = false;     // every minor frame of every column
    bool highlight = false;   // measurement names with a conversion in orange
    /// True when a measurement has a conversion; null: none has.
    std::function<bool(const std::string&)> hasConversion;
};

[[nodiscard]] GridColumnKind GetGridColumnKind(int fwp);
/// Rows the column shows (see the window's rules per edition); 0 outside the format.
[[nodiscard]] int GetDisplayDepth(int fwp, bool showAll);
/// Frames drawn in the column: its depth, or every minor frame while show-all is on.
[[nodiscard]] int GetDrawnRows(int fwp, bool showAll);
/// The cell at frame word position |fwp| and minor frame |frame| (1-based); false when it is not drawn.
[[nodiscard]] bool GetGridCell(int fwp, int frame, const GridViewOptions& options, GridCellLook& look);
/// The same with the column's GetDisplayDepth given (a painter asks for it once per column).
[[nodiscard]] bool GetGridCellAtDepth(int fwp, int frame, int depth, const GridViewOptions& options, GridCellLook& look);
/// The subframe label row's cell of |fwp|: the ID counter, subframe or sync pattern name and its fill.
[[nodiscard]] GridCellLook GetLabelCell(int fwp);
/// The fill of a pressed cell of the grid (|labelRow| false) or of the label row.
[[nodiscard]] GridRgb GetPressedFill(int fwp, int frame, bool labelRow);

// ---- Zoom ----------------------------------------------------------------------------------------

inline constexpr int kMinCellWidth = 5;
inline constexpr int kMaxCellWidth = 150;
inline constexpr int kDefaultCellWidth = 30;

/// Zoom menu commands.
inline constexpr int kCmdZoom25 = 257;
inline constexpr int kCmdZoom50 = 258;
inline constexpr int kCmdZoom75 = 259;
inline constexpr int kCmdZoom100 = 260;
inline constexpr int kCmdZoomIn = 261;
inline constexpr int kCmdZoomOut = 262;

[[nodiscard]] int ClampCellWidth(int width);
/// The cell width after zoom command |command| at |width|, kept within the limits; |width| for another command.
[[nodiscard]] int ZoomCommandWidth(int command, int width);
/// The zoom percent text: width / 150 x 100 without decimals.
[[nodiscard]] std::string ZoomPercentText(int width);

// ---- Selection and keyboard moves ----------------------------------------------------------------

struct GridCellPos {
    int column = -1;
    int frame = -1;
    friend bool operator==(const GridCellPos&, const GridCellPos&) = default;
};

enum class GridMove { Left, Right, Up, Down, Home, End, PageUp, PageDown };

/// True when (column, frame) can be the selected cell: a column of the format and a frame within its depth.
[[nodiscard]] bool IsSelectableCell(GridCellPos cell, bool showAll);
/// The cell a key moves the selection to (not checked: an unselectable answer leaves the selection
/// where it was). Arrows move one step; Home and End go to the first and last column, Page keys
/// |pageRows| frames, each then kept within the target column's depth. No selection: none.
[[nodiscard]] GridCellPos MoveGridSelection(GridCellPos current, GridMove move, int pageRows, bool showAll);

// ---- Go to ---------------------------------------------------------------------------------------

/// Reads one number or two numbers separated by blanks; answers how many (0 when the text is not that).
[[nodiscard]] int ParseGoToText(const std::string& text, int& first, int& second);
/// The top-left cell that a scroll to (fwp, frame) shows: FWP kept to 0..words - 1, frame to 1..minor frames.
[[nodiscard]] GridCellPos ClampScrollTarget(int fwp, int frame);
/// The first FWP from 1 whose ID counter (ID counter word) or subframe (subframe column) is named
/// exactly |name|; -1 when none.
[[nodiscard]] int FindSubframeNameColumn(const std::string& name);

}  // namespace vexa
