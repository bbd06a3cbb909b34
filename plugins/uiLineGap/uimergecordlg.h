#pragma once
// "Merge Other Correction File": a mistie correction file to add to the
// correction editor's table, keeping or replacing the rows both name.

#include "uimergeestdlg.h"

class mExpuiLineGap uiMergeCorDlg : public uiMergeEstDlg
{ mODTextTranslationClass(uiMergeCorDlg)
public:
			uiMergeCorDlg(uiParent*);
			~uiMergeCorDlg();
};
