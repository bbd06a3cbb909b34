#pragma once
// The script editor's step-out field: the host's, by a name of its own.

#include "uipossubsel.h"

class uiExt_StepOutSel : public uiStepOutSel
{
public:
			uiExt_StepOutSel( uiParent* p,
					  const uiStepOutSel::Setup& su )
			    : uiStepOutSel(p,su)	{}
};
