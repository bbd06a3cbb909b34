#pragma once
// A filterable list for choosing 2D lines, each line's name kept with its
// geometry id; a multiple choice can be stored and restored by the lines'
// geometry keys.

#include "uidaxhelpmod.h"
#include "uigroup.h"
#include "bufstringset.h"
#include "posinfo.h"

class uiListBox;
class uiListBoxChoiceIO;
class uiListBoxFilter;

namespace OrvLib
{

class mExpuiDaxHelp uiSeis2DLineSelGrp : public uiGroup
{ mODTextTranslationClass(uiSeis2DLineSelGrp)
public:
    // Any change of the choice; users attach to it directly.
    Notifier<uiSeis2DLineSelGrp> selectionChanged;

			// "Linechooser": the survey's lines holding seismic data
			uiSeis2DLineSelGrp(uiParent*,OD::ChoiceMode);
			// "Line chooser": the given lines
			uiSeis2DLineSelGrp(uiParent*,OD::ChoiceMode,
					   const BufferStringSet& names,
					   const TypeSet<Pos::GeomID>&);
			~uiSeis2DLineSelGrp();

    // Replaces the lines, listed by name (case-sensitive, ascending), each
    // name kept with its id. Lists of unequal length: the common length.
    void		setInput(const BufferStringSet& names,
				 const TypeSet<Pos::GeomID>&);

    // In list order, also while a filter hides some of them.
    void		getChosen(TypeSet<Pos::GeomID>&) const;
    void		getChosen(BufferStringSet&) const;
    // Clears the filter, then chooses the given lines that are listed.
    void		setChosen(const TypeSet<Pos::GeomID>&);
    void		setChosen(const BufferStringSet&);
    int			nrChosen() const;
    // Choosing clears the filter first; unchoosing concerns every line.
    void		chooseAll(bool yn=true);
    void		clear();

    const BufferStringSet& lineNames() const	{ return names_; }
    const TypeSet<Pos::GeomID>& geomIDs() const	{ return geomids_; }
    uiListBox*		listBox()		{ return lb_; }
    uiListBoxFilter*	filter()		{ return filter_; }
    // Null unless the choice mode is a multiple choice.
    uiListBoxChoiceIO*	choiceIO()		{ return lbchoiceio_; }

    static const char*	sKeyChoiceType()	{ return "Geometry"; }

protected:
    BufferStringSet	names_;
    TypeSet<Pos::GeomID> geomids_;
    uiListBox*		lb_;
    uiListBoxFilter*	filter_;
    uiListBoxChoiceIO*	lbchoiceio_ = nullptr;

    void		init(OD::ChoiceMode);
    void		selChgCB(CallBacker*);
    void		readChoiceDone(CallBacker*);
    void		writeChoiceReq(CallBacker*);
};

} // namespace OrvLib
