// objplot/current_3d_plot.hpp — the stored currents of one po object at one
// frequency and beam drawn into the current 3-D plot: the PO points as
// crosses, as lines through the points of each partition, as polarisation
// ellipses of the electric surface current or as crosses sized by its power,
// and the PTD points of the edges as crosses or lines.
//
// Each call walks the object's currents file once, up to the wanted frequency
// and beam, copies that pair's face and edge blocks (of the faces and edges
// the object uses) into an unnamed scratch file of its own and takes the scale
// of the sized drawings from those blocks; then it draws from the scratch
// file. Positions are drawn as stored, without the object's coordinate system.
//
// Main thread only (plot stream, registry, the module's scratch file and work
// records).
#pragma once
#include <cstddef>
#include <string>

namespace vexil::objplot {

// Draws the currents of po object obj_no at frequency freq_index and beam
// beam_index (both from 1). po_word: "position_cross", "position_line",
// "direction", "power" or "off"; ptd_word: "position_cross", "position_line"
// or "off" (any other word reads the PTD points and draws nothing). per_area
// divides the currents by the area of each point (the length of its stored
// normal) before sizing. size: the cross size of the position words and the
// size of the strongest point of the sized words (plot units). The plot
// stream's symbol_size is left at the last size drawn. 0 (also after a user
// break, or the WARNING of a plane-wave spectrum), or 1 after a FATAL
// "CURRENT_3D_PLOT".
int current_3d_plot(int obj_no, int freq_index, int beam_index, bool per_area, const std::string& po_word,
                    const std::string& ptd_word, double size);

// What the last calls did and hold (tests): blocks copied to the scratch file
// by the last walk, and the PO points and PTD points the work records have
// room for now.
struct Current3dPlotWork {
  int faces_copied = 0;
  int edges_copied = 0;
  std::size_t po_points = 0;
  std::size_t ptd_points = 0;
};
Current3dPlotWork current_3d_plot_work();
// Closes the scratch file and frees the work records (tests).
void current_3d_plot_reset();

}  // namespace vexil::objplot
