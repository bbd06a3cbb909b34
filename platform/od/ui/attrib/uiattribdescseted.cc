/*
 * Runs the window for editing an attribute set, with its save, evaluation and file dialogs and the
 * main menu entries that open it. The window edits its own copy of the set: shownid_ is the
 * description on show and edattrnm_ the attribute the pane's editor was made for. Selecting
 * another row commits the pane to the description left and then shows the new one, while choosing
 * another type changes just the pane until it is added or used as replacement. Edits raise
 * changed_, which decides whether the user is asked to save, and applied tells listeners that the
 * set was worked on.
 */
#include "uiattribdescseted.h"
#include "uiattribfactory.h"
#include "uiattrvolout.h"
#include "uibutton.h"
#include "uifiledlg.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uilineedit.h"
#include "uilistbox.h"
#include "uimsg.h"
#include "uiodmain.h"
#include "uiscreenshots.h"
#include "attribfactory.h"
#include "ioman.h"
#include "ptrman.h"
#include "survinfo.h"
#include <QWidget>
#include <algorithm>

using namespace Attrib;

// Heads the group list and is the value of curgrp_ that switches off the group filter in
// typeNames().
static const char* sAll = "All";

static IOObjContext setContext( bool is2d, bool forread )
{
    IOObjContext ctxt = AttribDescSetTranslatorGroup::ioContext();
    ctxt.forread_ = forread;
    // Sets written elsewhere may lack the entry's "Type": the dimension is
    // checked on reading instead.
    return ctxt;
}

// Shown in the list: the user's own descriptions.
static bool isListed( const Desc& d )
{ return !d.isHidden() && !d.isStored(); }


// --- name dialog of Save As ------------------------------------------------

namespace
{
// Asks for a name and gets the data store entry for it. After an accepted dialog doSaveAs() takes
// the entry from ctio_, so the dialog object must still exist then.
class uiAttrSetSaveDlg : public uiDialog
{ mODTextTranslationClass(uiAttrSetSaveDlg)
public:
    uiAttrSetSaveDlg( uiParent* p, bool is2d, const char* defnm,
		      const MultiID& cur )
	: uiDialog(p,uiDialog::Setup(uiString("Save Attribute Set"),
		   uiString("Name of the attribute set in the survey")))
	, ctio_(setContext(is2d,false)), cur_(cur)
    {
	fld_ = new uiIOObjSel( this, ctio_.ctxt_,
			       uiString("Output Attribute Set") );
	if ( defnm && *defnm ) fld_->setInputText( defnm );
    }

    bool acceptOK( CallBacker* ) override
    {
	BufferString nm( fld_->getInput() );
	// Done before the test, so that a name of blanks counts as no name.
	nm.trimBlanks();
	if ( nm.isEmpty() )
	{
	    uiMSG().error( uiString("Please enter a name for the attribute set") );
	    return false;
	}
	PtrMan<IOObj> existing = IOM().getLocal( nm,
				    ctio_.ctxt_.trgroup_ );
	// Saving under the set's own entry needs no question. A set without an entry has an undefined
	// cur_, so an existing name then leads to the question.
	if ( existing && existing->key() != cur_ )
	{
	    if ( !uiMSG().askOverwrite(uiString(BufferString("Attribute Set: ",
			nm.buf(),"\nalready exists.\nDo you wish to overwrite it?"))) )
		return false;
	}
	ctio_.setName( nm );
	if ( !uiIOObj::fillCtio(ctio_,false) )
	{
	    uiMSG().error( uiString(BufferString("Cannot create the entry '",
					nm.buf(),"' in the survey")) );
	    return false;
	}
	return true;
    }

    CtxtIOObj	ctio_;
    MultiID	cur_;
    uiIOObjSel*	fld_;
};


// Chooses the parameter to evaluate and its values.
class uiAttrEvalDlg : public uiDialog
{ mODTextTranslationClass(uiAttrEvalDlg)
public:
    uiAttrEvalDlg( uiParent* p, const TypeSet<EvalParam>& eps, const Desc& d )
	: uiDialog(p,uiDialog::Setup(uiString("Evaluate attribute"),
		   uiString(BufferString("Parameter values of '",d.userRef(),
					 "' to compare"))))
	, eps_(eps), desc_(d)
    {
	BufferStringSet nms;
	for ( const auto& ep : eps_ ) nms.add( ep.label_.getFullString() );
	parfld_ = new uiGenInput( this, uiString("Evaluate"),
				  StringListInpSpec(nms) );
	mAttachCB( parfld_->valueChanged, uiAttrEvalDlg::parSel );
	startfld_ = new uiGenInput( this, uiString("Initial value"),
				    FloatInpSpec() );
	startfld_->attach( alignedBelow, parfld_ );
	stepfld_ = new uiGenInput( this, uiString("Increment"),
				   FloatInpSpec(1) );
	stepfld_->attach( alignedBelow, startfld_ );
	nrfld_ = new uiGenInput( this, uiString("Nr of slices"),
				 IntInpSpec(5) );
	nrfld_->attach( alignedBelow, stepfld_ );
	// Called by hand, to give the first parameter's value and increment before the user has
	// changed anything.
	parSel( nullptr );
    }
    ~uiAttrEvalDlg()	{ detachAllNotifiers(); }

    void parSel( CallBacker* )
    {
	const int idx = parfld_->getIntValue();
	if ( !eps_.validIdx(idx) ) return;
	const ValParam* vp = desc_.getValParam( eps_[idx].key_ );
	// A negative index stands for a parameter that is evaluated as a whole, whose value is the
	// first one.
	const int vidx = eps_[idx].evalidx_ < 0 ? 0 : eps_[idx].evalidx_;
	// Tested before the parameter, because an entry that varies the output needs no key. If
	// neither case applies, the initial value stays as it was.
	if ( eps_[idx].evaloutput_ )
	    startfld_->setValue( desc_.selectedOutput() );
	else if ( vp && vidx < vp->nrValues() )
	    startfld_->setValue( vp->getFValue(vidx) );
	stepfld_->setValue( eps_[idx].evalstep_ );
    }

    bool acceptOK( CallBacker* ) override
    {
	const float st = stepfld_->getFValue();
	const int nr = nrfld_->getIntValue();
	// An increment of zero would give the same slice over and over.
	if ( mIsUdf(startfld_->getFValue()) || mIsUdf(st) || st == 0.f )
	{
	    uiMSG().error( uiString("Please enter an initial value and a "
				    "non-zero increment") );
	    return false;
	}
	// Each slice becomes a description of its own in createEvalSet(), hence an upper limit.
	if ( mIsUdf(nr) || nr < 1 || nr > 100 )
	{
	    uiMSG().error( uiString("The number of slices must be between "
				    "1 and 100") );
	    return false;
	}
	return true;
    }

    // Both references point to objects of the caller, which must outlive the dialog;
    // evaluateAttrib() keeps them until it has read the fields.
    const TypeSet<EvalParam>& eps_;
    const Desc&		desc_;
    uiGenInput*		parfld_;
    uiGenInput*		startfld_;
    uiGenInput*		stepfld_;
    uiGenInput*		nrfld_;
};
}


// --- the editor window -----------------------------------------------------

uiAttribDescSetEd::uiAttribDescSetEd( uiParent* p, bool is2d,
				      const DescSet* ds, const MultiID& key )
    : uiDialog(p,uiDialog::Setup(uiString(is2d ? "Attribute Set 2D"
						: "Attribute Set 3D"),
		uiString("Define the attributes of the set"),
		HelpKey("od","attribute_set")).modal(false)
		.oktext(uiString("Save and close"))
		.canceltext(uiString("Close")))
    , applied(this)
    , is2d_(is2d)
    , attrset_(ds ? new DescSet(*ds) : new DescSet(is2d))
    , setid_(key)
    , curgrp_(sAll)
{
    // The window's dimension rules, also over that of a copied set.
    attrset_->setIs2D( is2d_ );
    if ( !setid_.isUdf() )
    {
	PtrMan<IOObj> ioobj = IOM().get( setid_ );
	// A key without an entry is dropped, so the set counts as never saved and Save asks for a
	// name.
	if ( ioobj ) setnm_ = ioobj->name();
	else setid_ = MultiID::udf();
    }

    // Two rows of three, no wider than the list below them.
    auto* setgrp = new uiGroup( this, "Attribute set buttons" );
    uiPushButton* prev = nullptr;
    uiPushButton* rowstart = nullptr;
    int nrinrow = 0;
    for ( const char* txt : { "New set", "Open...", "Save", "Save as...",
			      "Import...", "Export..." } )
    {
	// The buttons share one callback that tells them apart by their text: a text changed here must
	// be changed in butCB() as well.
	auto* but = new uiPushButton( setgrp, uiString(txt),
				      mCB(this,uiAttribDescSetEd,butCB), true );
	// The fourth button finds nrinrow at 3, goes below the first one and becomes the start of the
	// second row; the fifth is then placed to its right.
	if ( nrinrow == 3 )
	{
	    but->attach( alignedBelow, rowstart );
	    nrinrow = 0;
	}
	else if ( prev )
	    but->attach( rightOf, prev );
	if ( nrinrow == 0 ) rowstart = but;
	nrinrow++;
	prev = but;
    }

    // Left: the list with its buttons; right: type, pane, name.
    auto* leftgrp = new uiGroup( this, "Defined attributes group" );
    leftgrp->attach( alignedBelow, setgrp );
    attrlistfld_ = new uiListBox( leftgrp, uiListBox::Setup(OD::ChooseOnlyOne,
			uiString("Defined Attributes")).prefNrLines(12),
			"Defined Attributes" );
    attrlistfld_->setPrefWidthInChar( 25 );
    mAttachCB( attrlistfld_->selectionChanged, uiAttribDescSetEd::listSelCB );
    auto* listbuts = new uiGroup( leftgrp, "List buttons" );
    listbuts->attach( alignedBelow, attrlistfld_ );
    rmbut_ = new uiPushButton( listbuts, uiString("Remove"),
			       mCB(this,uiAttribDescSetEd,butCB), true );
    evalbut_ = new uiPushButton( listbuts, uiString("Evaluate..."),
				 mCB(this,uiAttribDescSetEd,butCB), true );
    evalbut_->attach( rightOf, rmbut_ );

    auto* rightgrp = new uiGroup( this, "Attribute editor group" );
    rightgrp->attach( rightOf, leftgrp );
    auto* typegrp = new uiGroup( rightgrp, "Attribute type group" );
    auto* grplbl = new uiLabel( typegrp, uiString("Attribute group") );
    grpfld_ = new uiComboBox( typegrp, "Attribute group" );
    grpfld_->attach( rightOf, grplbl );
    mAttachCB( grpfld_->selectionChanged, uiAttribDescSetEd::grpSelCB );
    auto* typelbl = new uiLabel( typegrp, uiString("Attribute type") );
    typelbl->attach( alignedBelow, grplbl );
    typefld_ = new uiComboBox( typegrp, "Attribute type" );
    typefld_->setPrefWidthInChar( 30 );
    typefld_->attach( rightOf, typelbl );
    mAttachCB( typefld_->selectionChanged, uiAttribDescSetEd::typeSelCB );
    edpane_ = new uiGroup( rightgrp, "Attribute editor pane" );
    edpane_->setFrame( true );
    // Sized for the largest editor; a loaded script's long table scrolls.
    edpane_->setScrollable( true );
    edpane_->attach( alignedBelow, typegrp );
    auto* namegrp = new uiGroup( rightgrp, "Attribute name group" );
    namegrp->attach( alignedBelow, edpane_ );
    auto* namelbl = new uiLabel( namegrp, uiString("Attribute name") );
    namefld_ = new uiLineEdit( namegrp, "Attribute name" );
    // Room for the longest type name, the name a new attribute gets.
    namefld_->setPrefWidthInChar( 46 );
    namefld_->attach( rightOf, namelbl );
    addbut_ = new uiPushButton( namegrp, uiString("Add as new"),
				mCB(this,uiAttribDescSetEd,butCB), true );
    addbut_->attach( alignedBelow, namelbl );
    replbut_ = new uiPushButton( namegrp, uiString("Replace"),
				 mCB(this,uiAttribDescSetEd,butCB), true );
    replbut_->attach( rightOf, addbut_ );

    // Types go before the list, since filling the list shows a description and chooses its type.
    // Both need the widgets made above.
    fillTypes();
    fillList();
    // An empty list makes no editor. The pane then starts with the chosen type, so that a first
    // attribute can be added.
    if ( !editor_ && !typefld_->isEmpty() )
	typeSelCB( nullptr );
    updateCaption();
    mAttachCB( IOM().surveyChanged, uiAttribDescSetEd::survChgCB );
}


uiAttribDescSetEd::~uiAttribDescSetEd()
{
    // Comes first, so that no callback reaches a window that is being taken down.
    detachAllNotifiers();
    // The editor goes before the set it may point to.
    delete editor_;
    editor_ = nullptr;
    delete attrset_;
}


void uiAttribDescSetEd::setChanged( bool yn )
{
    changed_ = yn;
    updateCaption();
}


void uiAttribDescSetEd::updateCaption()
{
    BufferString capt( is2d_ ? "Attribute Set 2D" : "Attribute Set 3D" );
    capt.add( ": " ).add( setnm_.isEmpty() ? sUntitled() : setnm_.buf() );
    if ( changed_ ) capt.add( " *" );
    setCaption( uiString(capt) );
}


// --- list ------------------------------------------------------------------

static void listedIDs( const DescSet& ds, TypeSet<DescID>& ids )
{
    std::vector<DescID> v;
    for ( int idx=0; idx<ds.size(); idx++ )
	if ( isListed(*ds.desc(idx)) ) v.push_back( ds.getID(idx) );
    std::sort( v.begin(), v.end() );
    for ( const DescID& id : v ) ids.add( id );
}

BufferStringSet uiAttribDescSetEd::attribNames() const
{
    TypeSet<DescID> ids;
    listedIDs( *attrset_, ids );
    BufferStringSet nms;
    for ( const DescID& id : ids ) nms.add( attrset_->getDesc(id)->userRef() );
    return nms;
}

int uiAttribDescSetEd::nrAttribs() const
{ return attrlistfld_->size(); }

// Rebuilds the list after a change of the set and shows the row that ends up selected: sel when it
// is listed, else the first one. It does not commit the pane, so callers that need its values do
// that before.
void uiAttribDescSetEd::fillList( const DescID& sel )
{
    TypeSet<DescID> ids;
    listedIDs( *attrset_, ids );
    BufferStringSet nms;
    for ( const DescID& id : ids ) nms.add( attrset_->getDesc(id)->userRef() );
    {
	// Otherwise listSelCB() would commit the pane while shownid_ still refers to the situation
	// before the change.
	NotifyStopper ns( attrlistfld_->selectionChanged );
	attrlistfld_->setItems( nms );
	const int selidx = ids.indexOf( sel );
	attrlistfld_->setCurrentItem( selidx >= 0 ? selidx
					: (ids.isEmpty() ? -1 : 0) );
    }
    const int cur = attrlistfld_->currentItem();
    shownid_ = ids.validIdx(cur) ? ids[cur] : DescID();
    // With an empty list the description is null: the name is cleared and an existing editor
    // stays, ready for Add.
    showDesc( attrset_->getDesc(shownid_) );
    // Input fields of the pane offer what the set holds now.
    if ( editor_ ) editor_->setDescSet( attrset_ );
    updateButtons();
}

// Looks the ID up again, so that one no longer in the set comes out as undefined.
DescID uiAttribDescSetEd::curDescID() const
{ return attrset_->getDesc(shownid_) ? shownid_ : DescID(); }

Desc* uiAttribDescSetEd::curDesc()
{ return attrset_->getDesc( shownid_ ); }

bool uiAttribDescSetEd::selectAttrib( const char* userref )
{
    const int idx = attrlistfld_->indexOf( userref );
    if ( idx < 0 ) return false;
    // The list's notifier takes it from here: listSelCB() commits the pane and shows the new
    // description.
    attrlistfld_->setCurrentItem( idx );
    return true;
}

void uiAttribDescSetEd::listSelCB( CallBacker* )
{
    // What the user did in the pane goes into the description left.
    commitCurrent();
    TypeSet<DescID> ids;
    listedIDs( *attrset_, ids );
    const int cur = attrlistfld_->currentItem();
    const DescID newid = ids.validIdx(cur) ? ids[cur] : DescID();
    // Selecting the shown row again must not rebuild the pane.
    if ( newid == shownid_ ) return;
    shownid_ = newid;
    showDesc( attrset_->getDesc(shownid_) );
    updateButtons();
}

void uiAttribDescSetEd::updateButtons()
{
    const bool havedesc = curDesc();
    rmbut_->setSensitive( havedesc );
    // Replace needs both a description to replace and an editor to take the values from; Add can
    // do with the editor.
    replbut_->setSensitive( havedesc && editor_ );
    addbut_->setSensitive( editor_ );
    TypeSet<EvalParam> eps;
    // What can be evaluated depends on the editor in the pane, so this has to be run again
    // whenever the editor changes.
    getEvalParams( eps );
    evalbut_->setSensitive( havedesc && !eps.isEmpty() );
}


// --- type chooser and pane -------------------------------------------------

BufferStringSet uiAttribDescSetEd::groupNames() const
{
    BufferStringSet grps;
    const uiAttribFactory& af = uiAF();
    for ( int idx=0; idx<af.size(); idx++ )
	if ( af.isEnabled(af.getAttribName(idx)) )
	    grps.addIfNew( af.getGroupName(idx) );
    grps.sort( true );
    // Inserted after sorting, to stay on top whatever the group names are.
    grps.insertAt( sAll, 0 );
    return grps;
}

BufferStringSet uiAttribDescSetEd::typeNames() const
{
    BufferStringSet nms;
    const uiAttribFactory& af = uiAF();
    for ( int idx=0; idx<af.size(); idx++ )
    {
	// Attributes that are switched off are left out here and in groupNames(), so a group with no
	// enabled attribute does not appear either.
	if ( !af.isEnabled(af.getAttribName(idx)) ) continue;
	if ( curgrp_ != sAll && curgrp_ != af.getGroupName(idx) ) continue;
	nms.addIfNew( af.getDisplayName(idx) );
    }
    nms.sort( true );
    return nms;
}

void uiAttribDescSetEd::fillTypes()
{
    const BufferStringSet grps = groupNames();
    // The chosen group can vanish when its attributes are no longer enabled.
    if ( !grps.isPresent(curgrp_) ) curgrp_ = sAll;
    {
	NotifyStopper ns( grpfld_->selectionChanged );
	grpfld_->setEmpty();
	grpfld_->addItems( grps );
	grpfld_->setCurrentItem( curgrp_.buf() );
    }
    // The chosen type is kept if the new list has it, else the first one is taken. The notifier is
    // stopped, so the caller has to see to the editor when the text has changed.
    const BufferString curtype( typefld_->text() );
    NotifyStopper ns( typefld_->selectionChanged );
    typefld_->setEmpty();
    typefld_->addItems( typeNames() );
    typefld_->setCurrentItem( typefld_->isPresent(curtype) ? curtype.buf()
			      : (typefld_->isEmpty() ? nullptr
						     : typefld_->textOfItem(0)) );
}

void uiAttribDescSetEd::setGroup( const char* grpnm )
{ grpfld_->setCurrentItem( grpnm ); }

void uiAttribDescSetEd::grpSelCB( CallBacker* )
{
    curgrp_ = grpfld_->text();
    const BufferString was( typefld_->text() );
    fillTypes();
    // A type present in both groups keeps its editor, and with it the values the user has entered.
    if ( was != typefld_->text() )
	typeSelCB( nullptr );
}

bool uiAttribDescSetEd::setAttribType( const char* dispnm )
{
    if ( uiAF().indexOfDispName(dispnm) < 0 ) return false;
    // The group filter may hide the type. Choosing the group of all types refills the list through
    // grpSelCB(), after which the second test is final.
    if ( !typefld_->isPresent(dispnm) )
	setGroup( sAll );
    if ( !typefld_->isPresent(dispnm) ) return false;
    // Choosing the text already there may bring no notification, so the editor is made directly
    // when there is none or when it belongs to another attribute.
    if ( BufferString(typefld_->text()) == dispnm )
    {
	if ( !editor_ || uiAF().indexOf(edattrnm_)
			 != uiAF().indexOfDispName(dispnm) )
	    typeSelCB( nullptr );
    }
    else
	typefld_->setCurrentItem( dispnm );
    return editor_;
}

const char* uiAttribDescSetEd::attribType() const
{ return typefld_->text(); }

void uiAttribDescSetEd::setAttribName( const char* nm )
{ namefld_->setText( nm ); }

const char* uiAttribDescSetEd::attribName() const
{ return namefld_->text(); }

void uiAttribDescSetEd::typeSelCB( CallBacker* )
{
    // Without a chosen type the index is negative and the pane is emptied.
    const int afidx = uiAF().indexOfDispName( typefld_->text() );
    makeEditor( afidx < 0 ? nullptr : uiAF().getAttribName(afidx) );
    if ( editor_ )
    {
	// A new type shows its defaults; the selected description is only
	// changed by Replace.
	Desc* curd = curDesc();
	// Coming back to the type of the selected description shows its own values again instead of
	// the defaults.
	if ( curd && edattrnm_ == curd->attribName() )
	    editor_->setDesc( *curd );
	else if ( RefMan<Desc> templ = PF().createDescCopy(edattrnm_) )
	{
	    // The template borrows the set, for its parameters and for the input fields that read the
	    // set from it. It never becomes a member, so the link is cut before it is dropped.
	    templ->setDescSet( attrset_ );
	    templ->updateParams();
	    editor_->setDesc( *templ );
	    templ->setDescSet( nullptr );
	}
    }
    updateButtons();
}

// Keeps editor_ and edattrnm_ in step: either both are filled or both are empty, also when the
// factory makes no editor. attrnm must not be the text of edattrnm_ itself, which is emptied
// before attrnm is used.
void uiAttribDescSetEd::makeEditor( const char* attrnm )
{
    delete editor_;
    editor_ = nullptr;
    edattrnm_.setEmpty();
    if ( !attrnm || !*attrnm ) return;
    editor_ = uiAF().create( edpane_, attrnm, is2d_ );
    if ( !editor_ ) return;
    edattrnm_ = attrnm;
    // Has to precede setDesc() by the callers, which looks up inputs in the set.
    editor_->setDescSet( attrset_ );
    // The tracker writes directly to changed_ and not through setChanged(), so the caption has to
    // be refreshed after a commit.
    editor_->setChangeTracker( ChangeTracker(&changed_) );
    // In a window already finalised the new editor would otherwise miss that step.
    if ( finalised() ) editor_->finalise();
    if ( edpane_->hasView() )
	edpane_->ensureViewTree();
}

void uiAttribDescSetEd::showDesc( const Desc* d )
{
    if ( !d )
    {
	// The editor is left alone here, as its type can still be used for a new attribute.
	namefld_->setText( "" );
	return;
    }
    NotifyStopper nsn( namefld_->valueChanged );
    namefld_->setText( d->userRef() );
    const int afidx = uiAF().indexOf( d->attribName() );
    if ( afidx < 0 || !uiAF().isEnabled(d->attribName()) )
    {
	// No editor for this attribute: the pane stays empty.
	makeEditor( nullptr );
	NotifyStopper ns( typefld_->selectionChanged );
	typefld_->setCurrentItem( -1 );
	return;
    }
    const char* dispnm = uiAF().getDisplayName( afidx );
    if ( !typefld_->isPresent(dispnm) )
    {
	// The type belongs to another group than the one chosen. The filter gives way, because the
	// type list must show what the pane holds.
	curgrp_ = sAll;
	fillTypes();
    }
    {
	// The editor is made just below; a notification would make one here as well.
	NotifyStopper ns( typefld_->selectionChanged );
	typefld_->setCurrentItem( dispnm );
    }
    makeEditor( d->attribName() );
    if ( editor_ ) editor_->setDesc( *d );
}


// --- add, replace, remove --------------------------------------------------

bool uiAttribDescSetEd::checkName( const char* nm, const DescID& self,
				   uiString& errmsg ) const
{
    BufferString ref( nm );
    ref.trimBlanks();
    if ( ref.isEmpty() )
    {
	errmsg = uiString( "Please enter a name for the attribute" );
	return false;
    }
    for ( int idx=0; idx<attrset_->size(); idx++ )
    {
	const Desc& d = *attrset_->desc( idx );
	// self is left out so that a description can keep its name; a new attribute passes an
	// undefined ID and is compared with all visible ones. Stored data counts too, although the
	// list does not show it.
	if ( d.isHidden() || attrset_->getID(idx) == self ) continue;
	if ( ref == d.userRef() )
	{
	    errmsg = uiString( BufferString("The name '",ref.buf(),
			       "' is already in use.\n"
			       "Please choose another name.") );
	    return false;
	}
    }
    return true;
}

// Makes a free description from the pane, not yet in the set. On failure the result is null and
// errmsg tells why; on success the caller adds it.
RefMan<Desc> uiAttribDescSetEd::newDescFromPane( uiString& errmsg )
{
    if ( !editor_ )
    {
	errmsg = uiString( "Please choose an attribute type" );
	return nullptr;
    }
    RefMan<Desc> d = PF().createDescCopy( edattrnm_ );
    if ( !d )
    {
	errmsg = uiString( BufferString("The attribute '",edattrnm_.buf(),
					"' is not available") );
	return nullptr;
    }
    // The set is needed during the commit, where input fields may add stored data to it and look
    // up inputs. Both ways out below undo the link, as joining the set is up to addDesc().
    d->setDescSet( attrset_ );
    BufferString ref( namefld_->text() );
    ref.trimBlanks();
    d->setUserRef( ref );
    const bool ok = editor_->commit( *d );
    uiString sat;
    // The editor's own result goes first: whether the description is satisfied says something only
    // after the values were filled in.
    if ( !ok || !d->isSatisfied(&sat) )
    {
	errmsg = ok ? sat : uiString( BufferString("The editor of '",
				edattrnm_.buf(),"' cannot fill the attribute") );
	d->setDescSet( nullptr );
	return nullptr;
    }
    d->setDescSet( nullptr );
    return d;
}

bool uiAttribDescSetEd::addAttrib()
{
    uiString err;
    // An undefined ID leaves no description out, so the name of the selected attribute is refused
    // as well.
    if ( !checkName(namefld_->text(),DescID(),err) )
	{ uiMSG().error( err ); return false; }
    // Values left in the pane belong to the shown description, not the new.
    RefMan<Desc> nd = newDescFromPane( err );
    if ( !nd ) { uiMSG().error( err ); return false; }
    const DescID id = attrset_->addDesc( nd.ptr() );
    if ( !id.isValid() )
    {
	uiMSG().error( uiString("Cannot add the attribute to the set") );
	return false;
    }
    // From here until fillList() has selected the new row, no description counts as shown.
    shownid_ = DescID();
    setChanged( true );
    fillList( id );
    applied.trigger();
    return true;
}

// Writes the pane back into the shown description, and is called before the set is saved,
// exported, evaluated or left. True means that nothing stands in the way of going on, also when
// there was nothing to commit.
bool uiAttribDescSetEd::commitCurrent()
{
    Desc* d = curDesc();
    // A pane with another type than the description is a trial of the user. It must not be written
    // into it; that takes Replace.
    if ( !d || !editor_ || edattrnm_ != d->attribName() )
	return true;
    uiString err;
    BufferString ref( namefld_->text() );
    ref.trimBlanks();
    if ( ref != d->userRef() )
    {
	// Checked before anything is written, so a refused name leaves the description's values as
	// they were too.
	if ( !checkName(ref,shownid_,err) )
	    { uiMSG().error( err ); return false; }
	d->setUserRef( ref );
	changed_ = true;
	// The row to return to, which need not be the row renamed. When the user goes from row 1 to
	// row 3, the list is already at 3 while the text of row 1 has to change.
	const int idx = attrlistfld_->currentItem();
	TypeSet<DescID> ids;
	listedIDs( *attrset_, ids );
	const int lidx = ids.indexOf( shownid_ );
	if ( lidx >= 0 )
	{
	    // A notification would run listSelCB(), which calls this method again.
	    NotifyStopper ns( attrlistfld_->selectionChanged );
	    attrlistfld_->setItemText( lidx, ref );
	    attrlistfld_->setCurrentItem( idx );
	}
    }
    const bool ok = editor_->commit( *d );
    // Covers both a new name and what the editor reported through its tracker.
    updateCaption();
    if ( ok ) applied.trigger();
    return ok;
}

bool uiAttribDescSetEd::replaceAttrib()
{
    Desc* old = curDesc();
    if ( !old )
	{ uiMSG().error( uiString("Please select an attribute") ); return false; }
    // With the same type the existing description takes the values, so links to it stay good.
    // Another type needs a new object under the old ID.
    if ( editor_ && edattrnm_ == old->attribName() )
	return commitCurrent();

    uiString err;
    if ( !checkName(namefld_->text(),shownid_,err) )
	{ uiMSG().error( err ); return false; }
    RefMan<Desc> nd = newDescFromPane( err );
    if ( !nd ) { uiMSG().error( err ); return false; }
    const DescID id = shownid_;
    // Who takes the old one as input takes the new one.
    struct Use { Desc* d_; int inp_; };
    // Collected before the removal, while the inputs still point to the old description.
    std::vector<Use> uses;
    for ( int idx=0; idx<attrset_->size(); idx++ )
    {
	Desc* o = attrset_->desc( idx );
	for ( int inp=0; inp<o->nrInputs(); inp++ )
	    if ( o->getInput(inp) == old ) uses.push_back( Use{o,inp} );
    }
    // The ID has to be free before the new description can take it.
    attrset_->removeDesc( id );
    if ( attrset_->addDesc(nd.ptr(),id) != id )
    {
	uiMSG().error( uiString("Cannot replace the attribute") );
	return false;
    }
    for ( const Use& u : uses )
	u.d_->setInput( u.inp_, nd.ptr() );
    shownid_ = DescID();
    setChanged( true );
    fillList( id );
    applied.trigger();
    return true;
}

bool uiAttribDescSetEd::removeAttrib()
{
    Desc* d = curDesc();
    if ( !d )
	{ uiMSG().error( uiString("Please select an attribute") ); return false; }
    // Hidden descriptions are looked at too: an input link must not be left pointing to a
    // description that is gone.
    for ( int idx=0; idx<attrset_->size(); idx++ )
    {
	const Desc* o = attrset_->desc( idx );
	for ( int inp=0; inp<o->nrInputs(); inp++ )
	    if ( o->getInput(inp) == d )
	    {
		uiMSG().error( uiString(BufferString("Cannot remove '",
		    d->userRef(),"': '",o->userRef(),
		    "' takes it as input")) );
		return false;
	    }
    }
    // The pane must not keep working on it.
    makeEditor( nullptr );
    // Copied, because shownid_ is cleared before the removal.
    const DescID id = shownid_;
    shownid_ = DescID();
    attrset_->removeDesc( id );
    setChanged( true );
    fillList();
    applied.trigger();
    return true;
}


// --- the set: new, open, save ---------------------------------------------

bool uiAttribDescSetEd::askSaveChanges()
{
    // Values still in the pane count as changes, so they go into the set before changed_ is looked
    // at.
    commitCurrent();
    if ( !changed_ ) return true;
    const int res = uiMSG().askSave( uiString(BufferString(
		"The attribute set '", setnm_.isEmpty() ? sUntitled()
							 : setnm_.buf(),
		"' has changed.\nDo you want to save it?")), true );
    // A negative answer cancels what the caller was about to do, zero goes on without saving.
    // After a yes, a failed save cancels as well, so that the changes are not lost.
    if ( res < 0 ) return false;
    if ( res == 0 ) return true;
    return saveSet();
}

bool uiAttribDescSetEd::replaceSet( DescSet* ds, const MultiID& key,
				    const char* nm )
{
    // The editor and its input fields point to the old set, so they go before it is deleted.
    makeEditor( nullptr );
    shownid_ = DescID();
    delete attrset_;
    // Takes over ownership; ds must not be null and the caller must not delete it.
    attrset_ = ds;
    attrset_->setIs2D( is2d_ );
    setid_ = key;
    setnm_ = nm;
    changed_ = false;
    fillList();
    updateCaption();
    applied.trigger();
    return true;
}

bool uiAttribDescSetEd::newSet()
{
    if ( !askSaveChanges() ) return false;
    return replaceSet( new DescSet(is2d_), MultiID::udf(), "" );
}

// Does not ask about unsaved changes: the version with the dialog does that before it comes here.
bool uiAttribDescSetEd::openSet( const MultiID& key )
{
    PtrMan<IOObj> ioobj = IOM().get( key );
    if ( !ioobj )
    {
	uiMSG().error( uiString("Cannot find the attribute set in the survey") );
	return false;
    }
    // Read into a set of its own, so that a failure leaves the current set and its changes alone.
    auto* ds = new DescSet( is2d_ );
    uiString err;
    if ( !ds->load(*ioobj,err) )
    {
	delete ds;
	uiMSG().error( uiString(BufferString("Cannot read the attribute set '",
			ioobj->name().buf(),"'")), err );
	return false;
    }
    // Tested after loading, when the set knows its dimension. A mismatch means the other one, so
    // the message names the opposite of the window's.
    if ( ds->is2D() != is2d_ )
    {
	delete ds;
	uiMSG().error( uiString(BufferString("'",ioobj->name().buf(),
		"' is a ",is2d_ ? "3D" : "2D"," attribute set")) );
	return false;
    }
    return replaceSet( ds, key, ioobj->name() );
}

bool uiAttribDescSetEd::openSet()
{
    if ( !askSaveChanges() ) return false;
    CtxtIOObj ctio( setContext(is2d_,true) );
    uiIOObjSelDlg dlg( this, ctio, uiString("Open Attribute Set") );
    if ( !dlg.go() || !ctio.ioobj_ ) return false;
    return openSet( ctio.ioobj_->key() );
}

bool uiAttribDescSetEd::saveSetTo( const IOObj& ioobj )
{
    // The file must hold what the pane shows, not just what was committed earlier.
    commitCurrent();
    uiString err;
    if ( !attrset_->store(ioobj,err) )
    {
	uiMSG().error( uiString(BufferString("Cannot write the attribute set '",
			ioobj.name().buf(),"'")), err );
	return false;
    }
    // Done after a successful write. The entry is handed in as const, so a copy gets the dimension
    // and is committed.
    PtrMan<IOObj> entry = ioobj.clone();
    entry->pars().set( "Type", is2d_ ? "2D" : "3D" );
    IOM().commitChanges( *entry );
    // From now on the window belongs to this entry: after Save As, a plain Save goes to the new
    // one.
    setid_ = ioobj.key();
    setnm_ = ioobj.name();
    setChanged( false );
    return true;
}

bool uiAttribDescSetEd::doSaveAs()
{
    uiAttrSetSaveDlg dlg( this, is2d_, setnm_, setid_ );
    if ( !dlg.go() || !dlg.ctio_.ioobj_ ) return false;
    return saveSetTo( *dlg.ctio_.ioobj_ );
}

bool uiAttribDescSetEd::saveSet()
{
    if ( setid_.isUdf() ) return doSaveAs();
    PtrMan<IOObj> ioobj = IOM().get( setid_ );
    // The entry may have been removed since; the user then chooses a name as for a new set.
    if ( !ioobj ) return doSaveAs();
    return saveSetTo( *ioobj );
}

bool uiAttribDescSetEd::saveSetAs()
{ return doSaveAs(); }

static const char* sFilter = "Attribute Sets (*.attr)";

bool uiAttribDescSetEd::importSet()
{
    if ( !askSaveChanges() ) return false;
    uiFileDialog dlg( this, true, nullptr, sFilter,
		      uiString("Import Attribute Set") );
    if ( !IOM().isBad() ) dlg.setDirectory( IOM().surveyDir() );
    if ( !dlg.go() ) return false;
    const BufferString fnm = dlg.fileName();
    auto* ds = new DescSet( is2d_ );
    uiString err;
    if ( !ds->load(fnm,err) || ds->is2D() != is2d_ )
    {
	// No message from loading is taken to mean that the dimension is what was refused.
	if ( err.isEmpty() )
	    err = uiString( BufferString("The file holds a ",
				is2d_ ? "3D" : "2D"," attribute set") );
	delete ds;
	uiMSG().error( uiString(BufferString("Cannot import '",fnm.buf(),"'")),
		       err );
	return false;
    }
    // Not in the survey yet: a new set with unsaved changes.
    replaceSet( ds, MultiID::udf(), "" );
    setChanged( true );
    return true;
}

bool uiAttribDescSetEd::exportSet()
{
    // An export is a copy on the side: pane values are included, but the entry, the name and the
    // changed state stay as they are.
    commitCurrent();
    uiFileDialog dlg( this, false, nullptr, sFilter,
		      uiString("Export Attribute Set") );
    dlg.setDefaultExtension( "attr" );
    if ( !dlg.go() ) return false;
    const BufferString fnm = dlg.fileName();
    uiString err;
    if ( !attrset_->store(fnm,err) )
    {
	uiMSG().error( uiString(BufferString("Cannot export to '",fnm.buf(),
					     "'")), err );
	return false;
    }
    return true;
}


// --- evaluation ------------------------------------------------------------

void uiAttribDescSetEd::getEvalParams( TypeSet<EvalParam>& eps ) const
{
    if ( editor_ ) editor_->getEvalParams( eps );
}

// Gives a copy of the set with one hidden variant of the shown description per value, listed in
// ids in the order of the values. The caller owns the copy. On failure the result is null and err
// is set; the edited set is not changed.
DescSet* uiAttribDescSetEd::createEvalSet( const EvalParam& ep, float start,
			float step, int nr, TypeSet<DescID>& ids,
			uiString& err ) const
{
    ids.setEmpty();
    const Desc* cur = attrset_->getDesc( shownid_ );
    if ( !cur )
	{ err = uiString( "Please select an attribute" ); return nullptr; }
    if ( nr < 1 || mIsUdf(start) || mIsUdf(step) )
	{ err = uiString( "Invalid evaluation values" ); return nullptr; }
    const ValParam* vp = cur->getValParam( ep.key_ );
    const int vidx = ep.evalidx_ < 0 ? 0 : ep.evalidx_;
    // Has to come before the test on the parameter, which would refuse an entry without a key.
    if ( ep.evaloutput_ )
	return createOutputEvalSet( start, step, nr, ids, err );
    if ( !vp || vidx >= vp->nrValues() )
    {
	err = uiString( BufferString("uiAttribDescSetEd::createEvalSet - no "
			"parameter '",ep.key_.buf(),"'") );
	return nullptr;
    }
    auto* es = new DescSet( *attrset_ );
    const Desc* base = es->getDesc( shownid_ );
    for ( int istep=0; istep<nr; istep++ )
    {
	// Start 10, step 5 and nr 3 give 10, 15 and 20. Multiplying, instead of adding the step each
	// time, keeps rounding errors from piling up.
	const float val = start + istep * step;
	// Its inputs are those of the copied set.
	RefMan<Desc> cp = new Desc( *base );
	ValParam* cvp = cp->getValParam( ep.key_ );
	// The same index was tested above on the original, of which this is a copy.
	cvp->setValue( val, vidx );
	if ( !ep.key2_.isEmpty() )
	    if ( ValParam* vp2 = cp->getValParam(ep.key2_) )
		vp2->setValue( val, vidx );
	// Keeps the variants out of lists that show visible descriptions, such as the input
	// selector's.
	cp->setHidden( true );
	cp->setUserRef( BufferString(base->userRef()," ",ep.key_.buf(),"=")
			.add(OD::numText(val)) );
	cp->updateParams();
	const DescID id = es->addDesc( cp.ptr() );
	// All values or none: the copy made so far is dropped, and ids is emptied since its IDs refer
	// to that copy.
	if ( !id.isValid() )
	{
	    delete es;
	    ids.setEmpty();
	    err = uiString( "uiAttribDescSetEd::createEvalSet - cannot add" );
	    return nullptr;
	}
	ids.add( id );
    }
    return es;
}

DescSet* uiAttribDescSetEd::createOutputEvalSet( float start, float step,
			int nr, TypeSet<DescID>& ids, uiString& err ) const
{
    const Desc* cur = attrset_->getDesc( shownid_ );
    auto* es = new DescSet( *attrset_ );
    const Desc* base = es->getDesc( shownid_ );
    for ( int istep=0; istep<nr; istep++ )
    {
	// Outputs are whole numbers, so the value is rounded. With 3 outputs, start 0, step 1 and nr 5
	// give outputs 0, 1 and 2, and the loop ends at 3.
	const int out = mNINT32( start + istep * step );
	if ( out < 0 || out >= cur->nrOutputs() )
	    break;
	RefMan<Desc> cp = new Desc( *base );
	cp->selectOutput( out );
	cp->setHidden( true );
	cp->setUserRef( BufferString(base->userRef()," output=")
			.add(OD::numText(out)) );
	const DescID id = es->addDesc( cp.ptr() );
	if ( !id.isValid() )
	    break;
	ids.add( id );
    }
    // Fewer outputs than asked for is accepted, none at all is an error.
    if ( ids.isEmpty() )
    {
	delete es;
	err = uiString( "uiAttribDescSetEd::createEvalSet - no output in "
			"the range given" );
	return nullptr;
    }
    return es;
}

bool uiAttribDescSetEd::evaluateAttrib()
{
    // The variants are made from the description in the set, so the pane's values have to be in it
    // first.
    commitCurrent();
    TypeSet<EvalParam> eps;
    getEvalParams( eps );
    const Desc* cur = curDesc();
    if ( !cur || eps.isEmpty() )
    {
	uiMSG().error( uiString("The selected attribute has nothing to "
				"evaluate") );
	return false;
    }
    uiAttrEvalDlg dlg( this, eps, *cur );
    if ( !dlg.go() ) return false;
    const int idx = dlg.parfld_->getIntValue();
    if ( !eps.validIdx(idx) ) return false;
    TypeSet<DescID> ids;
    uiString err;
    // The set serves for this one message and is deleted on return.
    PtrMan<DescSet> es = createEvalSet( eps[idx], dlg.startfld_->getFValue(),
		dlg.stepfld_->getFValue(), dlg.nrfld_->getIntValue(), ids, err );
    if ( !es ) { uiMSG().error( err ); return false; }
    // No scene to show slices in: the evaluated descriptions are listed.
    BufferString msg( "Evaluation attributes made:" );
    for ( const DescID& id : ids )
	msg.add( "\n" ).add( es->getDesc(id)->userRef() );
    uiMSG().message( uiString(msg) );
    return true;
}


// --- leaving, buttons ------------------------------------------------------

void uiAttribDescSetEd::show()
{
    const BufferString was( typefld_->text() );
    // The window may be shown long after it was made, and the enabled attributes can have changed
    // meanwhile.
    fillTypes();
    if ( !editor_ && !typefld_->isEmpty() )
	typeSelCB( nullptr );
    fitPaneToEditors();
    uiDialog::show();
}

void uiAttribDescSetEd::finaliseThis()
{
    uiDialog::finaliseThis();
    fitPaneToEditors();
}

void uiAttribDescSetEd::fitPaneToEditors()
{
    // Measuring makes real widgets, which cannot exist without a Qt application.
    if ( !haveQtApp() ) return;
    int maxw = 0, maxh = 0;
    for ( int idx=0; idx<uiAF().size(); idx++ )
    {
	const char* attrnm = uiAF().getAttribName( idx );
	if ( !uiAF().isEnabled(attrnm) ) continue;
	// Measured in a pane of its own, filled as a chosen type is.
	uiGroup pane( nullptr, "Measured editor pane" );
	pane.setFrame( true );
	uiAttrDescEd* ed = uiAF().create( &pane, attrnm, is2d_ );
	if ( !ed ) continue;
	ed->setDescSet( attrset_ );
	if ( RefMan<Desc> templ = PF().createDescCopy(attrnm) )
	{
	    templ->setDescSet( attrset_ );
	    templ->updateParams();
	    ed->setDesc( *templ );
	    templ->setDescSet( nullptr );
	}
	pane.finalise();
	QWidget* w = pane.ensureViewTree();
	if ( !w ) continue;
	const QSize sz = w->sizeHint();
	// Width and height are taken apart: editors of 300 by 200 and 250 by 400 need a pane of 300 by
	// 400.
	maxw = std::max( maxw, sz.width() );
	maxh = std::max( maxh, sz.height() );
    }
    if ( maxw > 0 ) edpane_->setPrefWidth( maxw );
    if ( maxh > 0 ) edpane_->setPrefHeight( maxh );
}

bool uiAttribDescSetEd::acceptOK( CallBacker* )
{
    // A refused name or a failed commit keeps the window open, so that the user can correct it.
    if ( !commitCurrent() ) return false;
    if ( !changed_ ) return true;
    return saveSet();
}

bool uiAttribDescSetEd::rejectOK( CallBacker* )
{ return askSaveChanges(); }

void uiAttribDescSetEd::butCB( CallBacker* cb )
{
    auto* but = dynamic_cast<uiButton*>( cb );
    if ( !but ) return;
    // These texts must equal the ones given to the buttons in the constructor.
    const BufferString txt = but->text().getFullString();
    if ( txt == "Add as new" )		addAttrib();
    else if ( txt == "Replace" )	replaceAttrib();
    else if ( txt == "Remove" )		removeAttrib();
    else if ( txt == "Evaluate..." )	evaluateAttrib();
    else if ( txt == "New set" )	newSet();
    else if ( txt == "Open..." )	openSet();
    else if ( txt == "Save" )		saveSet();
    else if ( txt == "Save as..." )	saveSetAs();
    else if ( txt == "Import..." )	importSet();
    else if ( txt == "Export..." )	exportSet();
}

void uiAttribDescSetEd::survChgCB( CallBacker* )
{
    // The entry belongs to the survey left.
    setid_ = MultiID::udf();
    setnm_.setEmpty();
    updateCaption();
}


// --- the main window's entries ---------------------------------------------

namespace
{
// Puts the two entries in the analysis menu and keeps at most one window per dimension, made when
// it is first asked for.
struct SetEdMgr : public CallBacker
{
    SetEdMgr()
    {
	// A rebuilt menu has lost the entries, so they are put in again at each such change; the
	// direct call serves the menu that is already there.
	mAttachCB( ODMainWin()->menuMgr().dTectMnuChanged, SetEdMgr::fillMenu );
	fillMenu( nullptr );
    }
    ~SetEdMgr()
    {
	detachAllNotifiers();
	deleteEds();
    }
    void deleteEds()
    {
	delete ed2d_; ed2d_ = nullptr;
	delete ed3d_; ed3d_ = nullptr;
    }
    void fillMenu( CallBacker* )
    {
	uiMenu* mnu = ODMainWin()->menuMgr().analMnu();
	if ( !mnu ) return;
	// Marks the place where the two entries go, and is removed after they are in. On a later call
	// it can be absent.
	uiAction* host = mnu->findAction( uiActionSeparString("Attributes...") );
	// An entry found in the menu is not added twice.
	for ( const char* txt : { "Attributes 2D...", "Attributes 3D..." } )
	    if ( !mnu->findAction(uiActionSeparString(txt)) )
		mnu->insertAction( new uiAction(uiString(txt),
				   mCB(this,SetEdMgr,openCB)), -1, host );
	if ( host ) mnu->removeAction( host );
    }
    void openCB( CallBacker* cb )
    {
	auto* act = dynamic_cast<uiAction*>( cb );
	const bool is2d = act && BufferString(act->text().getFullString())
				 == "Attributes 2D...";
	uiAttribDescSetEd* ed = get( is2d, true );
	if ( !ed ) return;
	ed->show();
	ed->raise();
    }
    uiAttribDescSetEd* get( bool is2d, bool create )
    {
	// A reference to the member, so that a window made below is also remembered there.
	uiAttribDescSetEd*& ed = is2d ? ed2d_ : ed3d_;
	if ( !ed && create )
	{
	    // Own windows: they outlive a rebuilt main window.
	    ed = new uiAttribDescSetEd( nullptr, is2d );
	    // A window can be deleted by others; the pointer kept here must then be cleared, or the
	    // next get() would hand out a dead one.
	    mAttachCB( ed->objectToBeDeleted(), SetEdMgr::edDelCB );
	}
	return ed;
    }
    void edDelCB( CallBacker* cb )
    {
	if ( cb == ed2d_ ) ed2d_ = nullptr;
	if ( cb == ed3d_ ) ed3d_ = nullptr;
    }
    uiAttribDescSetEd* ed2d_ = nullptr;
    uiAttribDescSetEd* ed3d_ = nullptr;
};

SetEdMgr*& setEdMgr()
{
    // Handed out by reference, so that initMainWinMenu() can fill it in. It stays null as long as
    // there is no main window.
    static SetEdMgr* mgr = nullptr;
    return mgr;
}
}


void uiAttribDescSetEd::initMainWinMenu()
{
    // A second manager would add its own callbacks and windows, so a repeated call keeps the
    // first.
    if ( !setEdMgr() && ODMainWin() )
	setEdMgr() = new SetEdMgr;
    // What the sets are for: computing them into data sets.
    uiAttrVolOut::initMainWinMenu();
    uiScreenshots::add( "attribute_set_editor", []( uiParent* p )
    {
	auto* ed = new uiAttribDescSetEd( p, false );
	const BufferStringSet types = ed->typeNames();
	if ( !types.isEmpty() )
	{
	    ed->setAttribType( types.get(0) );
	    ed->setAttribName( types.get(0) );
	}
	return (uiBaseObject*)ed;
    } );
    uiScreenshots::add( "attribute_set_editor_2d", []( uiParent* p )
    {
	return SI().has2D() ? (uiBaseObject*)new uiAttribDescSetEd( p, true )
			    : uiScreenshots::notHere();
    } );
    // Every editor of the plug-ins loaded by the time of the shots, unless
    // its plug-in shows it filled in a shot of its own.
    uiScreenshots::addSource( []
    {
	// Taken before the loop adds its own, so it shows which editors already have a shot under the
	// same name.
	const BufferStringSet shots = uiScreenshots::names();
	for ( int idx=0; idx<uiAF().size(); idx++ )
	{
	    const BufferString dispnm = uiAF().getDisplayName( idx );
	    const BufferString shot = editorShotName( dispnm );
	    if ( !uiAF().isEnabled(uiAF().getAttribName(idx))
	      || shots.isPresent(shot) )
		continue;
	    // The name is captured by value, as the function runs after this loop has ended.
	    uiScreenshots::add( shot, [dispnm]( uiParent* p )
		{ return (uiBaseObject*)makeEditorShot( p, dispnm ); } );
	}
    } );
}


// Both the shots made here and the test for existing ones use this name; a plug-in's own shot must
// carry it to take the place of the general one.
BufferString uiAttribDescSetEd::editorShotName( const char* dispnm )
{
    return BufferString( "attribute_editor_",
			 uiScreenshots::fileNamePart(dispnm) );
}


uiAttribDescSetEd* uiAttribDescSetEd::makeEditorShot( uiParent* p,
						      const char* dispnm )
{
    // The 2D editor where the survey has no 3D part.
    auto* ed = new uiAttribDescSetEd( p, !SI().has3D() );
    ed->setAttribType( dispnm );
    ed->setAttribName( dispnm );
    return ed;
}

uiAttribDescSetEd* uiAttribDescSetEd::mainWinEditor( bool is2d, bool create )
{
    if ( !setEdMgr() )
    {
	// Just asking for an existing window must not set up the menu.
	if ( !create ) return nullptr;
	initMainWinMenu();
    }
    return setEdMgr() ? setEdMgr()->get( is2d, create ) : nullptr;
}

void uiAttribDescSetEd::deleteMainWinEditors()
{
    // The manager and its menu entries remain, so a later choice in the menu makes a new window.
    if ( setEdMgr() ) setEdMgr()->deleteEds();
    uiAttrVolOut::deleteMainWinDialogs();
}
