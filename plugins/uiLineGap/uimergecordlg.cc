/*
 * Reuses the base dialog unchanged, supplying only a correction file's title, label, filter and
 * folder.
 */
#include "uimergecordlg.h"

#include "mistiecorrectiondata.h"

uiMergeCorDlg::uiMergeCorDlg( uiParent* p )
    : uiMergeEstDlg(p,tr("Merge Other Correction File"),
		    "Mistie Correction File",MistieCorrectionData::filtStr(),
		    MistieCorrectionData::defDirStr())
{}


uiMergeCorDlg::~uiMergeCorDlg()
{}
