#pragma once
// Chooses stored polygons (pick sets of the polygon type): a summary of
// their names, a selection dialog and a Clear button.

#include "uidaxhelpmod.h"
#include "uicompoundparsel.h"
#include "bufstringset.h"
#include "multiid.h"
#include "typeset.h"

class uiPushButton;

namespace OrvLib
{

class mExpuiDaxHelp uiPolygonParSel : public uiCompoundParSel
{ mODTextTranslationClass(uiPolygonParSel)
public:
    // After every change of the choice.
    Notifier<uiPolygonParSel> selectionChanged;

			uiPolygonParSel(uiParent*,const uiString& label,
					bool multi);
			~uiPolygonParSel();

    // "a, b, c."; " - " when nothing is chosen.
    BufferString	getSummary() const override;

    // Keys without a stored object are dropped; the order is kept.
    void		setSelectedPolygons(const TypeSet<MultiID>&);
    void		setEmpty();
    const TypeSet<MultiID>& selPolygonIDs() const	{ return ids_; }
    const BufferStringSet& selPolygonNames() const	{ return names_; }
    bool		isMulti() const		{ return multi_; }

    // Hides the Clear button when yn, shows it otherwise.
    void		hideClearButton(bool yn=true);
    uiPushButton*	clearButton()		{ return clearbut_; }

    void		doDlg(CallBacker*);
    void		clearPush(CallBacker*);

protected:
    BufferStringSet	names_;
    TypeSet<MultiID>	ids_;
    bool		multi_;
    uiPushButton*	clearbut_;
};

} // namespace OrvLib
