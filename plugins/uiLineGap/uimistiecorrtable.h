#pragma once
// What the correction viewer and the correction editor share: the four
// columns of a correction table, its rows, and the correction file dialogs
// starting in the survey's Misc folder.

#include "uilinegapmod.h"
#include "bufstring.h"

class MistieCorrectionData;
class uiParent;
class uiTable;
class uiString;

namespace MistieCorrTable
{
    // "Line/Dataset", "Z Shift (<unit>)", "Phase Rotation (deg)",
    // "Amplitude Scalar"; grid, no left header, 50 rows high.
    mGlobal(uiLineGap) void	setup(uiTable&);
    // The numbers with 2 decimals.
    mGlobal(uiLineGap) void	setRow(uiTable&,int row,const char* name,
				       float zcor,float phasecor,float ampcor);
    // One row per entry, in entry order.
    mGlobal(uiLineGap) void	fill(uiTable&,const MistieCorrectionData&);

    mGlobal(uiLineGap) BufferString miscDir();
    // "Save Mistie Corrections" or "Load Mistie Corrections"; empty when
    // cancelled.
    mGlobal(uiLineGap) BufferString askFileName(uiParent*,bool forread);
}
