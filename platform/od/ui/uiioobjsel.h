#pragma once
// Data-store selectors: a field choosing one entry of a context, the
// selection dialog and group, and the seismic, surface and fault variants.
// All have programmatic setters for tests.

#include "uigroup.h"
#include "uimainwin.h"
#include "ioobj.h"

class uiCheckBox;
class uiComboBox;
class uiLabel;
class uiLineEdit;
class uiListBox;
class uiListBoxFilter;
class uiPushButton;

class mExpUi uiIOObjSel : public uiGroup
{ mODTextTranslationClass(uiIOObjSel)
public:
    class Setup
    {
    public:
			Setup( const uiString& seltxt=uiString() )
			    : seltxt_(seltxt)	{}
	Setup&		optional( bool yn )	{ optional_ = yn; return *this; }
	Setup&		withclear( bool yn )	{ withclear_ = yn; return *this; }
	Setup&		seltxt( const uiString& t ) { seltxt_ = t; return *this; }
	uiString	seltxt_;
	bool		optional_ = false;
	bool		withclear_ = false;
    };

			uiIOObjSel(uiParent*,const IOObjContext&,
				   const uiString& label=uiString());
			uiIOObjSel(uiParent*,const IOObjContext&,const Setup&);
			~uiIOObjSel();

    // The chosen object (owned by the field), or null; without noerr an
    // empty choice is reported through uiMSG().
    const IOObj*	ioobj(bool noerr=false) const;
    MultiID		key(bool noerr=false) const;
    const char*		getInput() const;
    // Chooses the entry; false when the store has no such entry.
    bool		setInput(const MultiID&);
    bool		setInputText(const char* nm);
    void		setEmpty();
    // Re-reads the entries (after the store changed), keeping the choice.
    void		updateInput();
    const IOObjContext&	ctxt() const		{ return ctxt_; }
    int			nrEntries() const	{ return keys_.size(); }
    const BufferStringSet& entryNames() const	{ return names_; }

    bool		isOptional() const	{ return setup_.optional_; }
    bool		isChecked() const;
    void		setChecked(bool);
    // The "Select" button's dialog, through the driver.
    void		doSel(CallBacker*);

    Notifier<uiIOObjSel> selectionDone;
    Notifier<uiIOObjSel> optionalChecked;

protected:
    IOObjContext	ctxt_;
    Setup		setup_;
    BufferStringSet	names_;
    TypeSet<MultiID>	keys_;
    mutable IOObj*	ioobj_ = nullptr;
    uiLabel*		lbl_ = nullptr;
    // The check box stands in the label's place.
    uiBaseObject*	alignLabel() const override;
    uiCheckBox*		checkbox_ = nullptr;
    uiComboBox*		combo_ = nullptr;	// reading
    uiLineEdit*		namefld_ = nullptr;	// writing
    uiPushButton*	selbut_;
    bool		checked_ = true;

    void		init();
    void		fillEntries();
    void		comboChg(CallBacker*);
    void		nameChg(CallBacker*);
    void		checkChg(CallBacker*);
};


// Choice among the entries of a context, in a list.
class mExpUi uiIOObjSelGrp : public uiGroup
{
public:
    class Setup
    {
    public:
			Setup( OD::ChoiceMode cm=OD::ChooseOnlyOne )
			    : choicemode_(cm)	{}
	Setup&		choiceMode( OD::ChoiceMode m ) { choicemode_ = m; return *this; }
	Setup&		withmanipbuts( bool yn ) { withmanipbuts_ = yn; return *this; }
	OD::ChoiceMode	choicemode_;
	bool		withmanipbuts_ = false;
    };
			uiIOObjSelGrp(uiParent*,const IOObjContext&,
				      const uiString& label,const Setup&);
			uiIOObjSelGrp(uiParent*,const IOObjContext&,
				      const Setup& su=Setup());
			~uiIOObjSelGrp();
    int			nrChosen() const;
    const MultiID&	chosenID(int idx=0) const;
    void		getChosen(TypeSet<MultiID>&) const;
    void		getChosen(BufferStringSet&) const;
    void		setChosen(const TypeSet<MultiID>&);
    void		setChosen(const BufferStringSet&);
    void		chooseAll(bool yn=true);
    int			size() const		{ return keys_.size(); }
    const BufferStringSet& names() const	{ return names_; }
    const TypeSet<MultiID>& keys() const	{ return keys_; }
    uiListBox*		getListField()		{ return list_; }
    void		fullUpdate();
    Notifier<uiIOObjSelGrp> selectionChanged;
protected:
    IOObjContext	ctxt_;
    BufferStringSet	names_;
    TypeSet<MultiID>	keys_;
    uiListBox*		list_;
    uiListBoxFilter*	filter_;
    void		listChg(CallBacker*);
};


class mExpUi uiIOObjSelDlg : public uiDialog
{
public:
    class Setup
    {
    public:
			Setup( const uiString& title=uiString() )
			    : title_(title)	{}
	Setup&		multiple( bool yn )	{ multiple_ = yn; return *this; }
	uiString	title_;
	bool		multiple_ = false;
    };
			uiIOObjSelDlg(uiParent*,const Setup&,CtxtIOObj&);
			uiIOObjSelDlg(uiParent*,CtxtIOObj&,
				      const uiString& title=uiString(),
				      bool multisel=false);
    uiIOObjSelGrp*	selGrp()		{ return grp_; }
    int			nrChosen() const	{ return grp_->nrChosen(); }
    const MultiID&	chosenID( int i=0 ) const { return grp_->chosenID(i); }
    void		getChosen( BufferStringSet& n ) const { grp_->getChosen(n); }
    void		getChosen( TypeSet<MultiID>& k ) const { grp_->getChosen(k); }
    // Null when nothing is chosen; owned by the dialog.
    const IOObj*	ioObj() const;

    bool		applyScriptedChoice(const TypeSet<MultiID>&,
					    const BufferStringSet&) override;
    bool		acceptOK(CallBacker*) override;
protected:
    CtxtIOObj&		ctio_;
    uiIOObjSelGrp*	grp_;
    mutable IOObj*	ioobj_ = nullptr;
};


// Completing a context into a new entry (for writing).
namespace uiIOObj
{
    // Makes the entry of ctio.name() (or the existing one of that name);
    // false when that cannot be done. With askoverwrite an existing entry
    // is only taken after the user agrees.
    mGlobal(Ui) bool	fillCtio(CtxtIOObj&,bool askoverwrite);
}


class mExpUi uiSeisSel : public uiIOObjSel
{
public:
    class Setup
    {
    public:
			Setup( bool is2d ) : is2d_(is2d)	{}
	Setup&		seltxt( const uiString& t ) { seltxt_ = t; return *this; }
	Setup&		optional( bool y )	{ optional_ = y; return *this; }
	bool		is2d_;
	uiString	seltxt_;
	bool		optional_ = false;
    };
			// "Input 2D Data Type/Attribute" or "Input 3D ..."
			uiSeisSel(uiParent*,const IOObjContext&,const Setup&);
			uiSeisSel(uiParent*,bool is2d,bool forread=true);
    bool		is2D() const		{ return is2d_; }
    static uiString	defaultLabel(bool is2d,bool forread);
protected:
    bool		is2d_;
};


// Horizons and other surfaces, read or written.
class mExpUi uiIOSurface : public uiGroup
{
public:
    class Setup
    {
    public:
			Setup( const char* typ,
			       const uiString& usertyp=uiString() )
			    : typ_(typ), typname_(usertyp)	{}
	Setup&		withattribfld( bool y )	{ withattribfld_ = y; return *this; }
	Setup&		withsubsel( bool y )	{ withsubsel_ = y; return *this; }
	Setup&		withdisplayfld( bool y ) { withdisplayfld_ = y; return *this; }
	BufferString	typ_;
	uiString	typname_;
	bool		withattribfld_ = false;
	bool		withsubsel_ = false;
	bool		withdisplayfld_ = false;
    };

			~uiIOSurface();
    // The chosen entry (owned by the group) or null; the write selector
    // makes the entry of a new name.
    const IOObj*	selIOObj() const;
    bool		haveAttrSel() const	{ return attrlist_; }
    void		getSelAttributes(BufferStringSet&) const;
    bool		setInput(const MultiID&);
    uiIOObjSel*		getObjSel()		{ return objfld_; }
    static IOObjContext	contextOf(const char* typ);
    Notifier<uiIOSurface> inpChange;

protected:
			uiIOSurface(uiParent*,bool forread,const Setup&);
    bool		forread_;
    uiIOObjSel*		objfld_;
    uiListBox*		attrlist_ = nullptr;
    void		objSelCB(CallBacker*);
};

class mExpUi uiSurfaceRead : public uiIOSurface
{
public:
			uiSurfaceRead(uiParent*,const Setup&);
};

class mExpUi uiSurfaceWrite : public uiIOSurface
{
public:
			uiSurfaceWrite(uiParent*,const Setup&);
};


// Faults to choose (several).
class mExpUi uiFaultParSel : public uiGroup
{
public:
			uiFaultParSel(uiParent*,bool is2d,bool useoptions=false);
    const TypeSet<MultiID>& selFaultIDs() const	{ return ids_; }
    int			nrSelFaults() const	{ return ids_.size(); }
    const BufferStringSet& selFaultNames() const { return names_; }
    void		setSelectedFaults(const TypeSet<MultiID>&);
    void		doDlg(CallBacker*);
    BufferString	getSummary() const;
    Notifier<uiFaultParSel> selChange;
protected:
    TypeSet<MultiID>	ids_;
    BufferStringSet	names_;
    uiLineEdit*		txtfld_;
    bool		is2d_;
    void		updateSummary();
};
