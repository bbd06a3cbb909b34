/*
 * Declares a text chooser in which a sorted name list, a list box and a filter work as one, with
 * an optional storage for the choice. Callers fill it with setInput and then read or set the
 * choice by text.
 */
#pragma once
// A filterable list for choosing texts; a multiple choice can be stored and
// restored by the texts themselves.

#include "uidaxhelpmod.h"
#include "uigroup.h"
#include "bufstringset.h"

class uiListBox;
class uiListBoxChoiceIO;
class uiListBoxFilter;

namespace OrvLib
{

class mExpuiDaxHelp uiBufferStringSetSelGrp : public uiGroup
{ mODTextTranslationClass(uiBufferStringSetSelGrp)
public:
    // Passes on the list box's own notification, so it also fires for choices made from code.
    Notifier<uiBufferStringSetSelGrp> selectionChanged;

			uiBufferStringSetSelGrp(uiParent*,OD::ChoiceMode);
			uiBufferStringSetSelGrp(uiParent*,OD::ChoiceMode,
						const BufferStringSet&);
			~uiBufferStringSetSelGrp();

    // Listed case-sensitive ascending.
    void		setInput(const BufferStringSet&);
    void		getChosen(BufferStringSet&) const;
    void		setChosen(const BufferStringSet&);
    int			nrChosen() const;
    void		chooseAll(bool yn=true);
    void		clear();

    const BufferStringSet& names() const	{ return names_; }
    uiListBox*		listBox()		{ return lb_; }
    uiListBoxFilter*	filter()		{ return filter_; }
    // Null unless the choice mode allows several items; test it before use.
    uiListBoxChoiceIO*	choiceIO()		{ return lbchoiceio_; }

    static const char*	sKeyChoiceType()	{ return "Name"; }

protected:
    BufferStringSet	names_;
    uiListBox*		lb_;
    uiListBoxFilter*	filter_;
    uiListBoxChoiceIO*	lbchoiceio_ = nullptr;

    void		init(OD::ChoiceMode);
    void		selChgCB(CallBacker*);
};

} // namespace OrvLib
