/*
 * Lets a user or a script choose entries of the data store: through one field, through a list in a
 * dialog, or through the seismic, surface and fault forms built on these. The field and the list
 * group read the store into names_ and keys_, filled in the same order, so that an index found in
 * one serves for the other. For reading, the field is a combo box over those names; for writing,
 * it is a line edit whose text becomes an entry when ioobj() or key() asks for it. The Select
 * button runs the dialog and passes the chosen key to setInput(), and a change leaves through
 * selectionDone, which uiIOSurface passes on as inpChange.
 */
#include "uiioobjsel.h"
#include "uibutton.h"
#include "uilineedit.h"
#include "uilistbox.h"
#include "uimsg.h"
#include "emioobjinfo.h"
#include "emsurfaceiodata.h"
#include "ioman.h"

uiIOObjSel::uiIOObjSel( uiParent* p, const IOObjContext& ctxt,
			const uiString& lbl )
    : uiIOObjSel(p,ctxt,Setup(lbl))
{}

uiIOObjSel::uiIOObjSel( uiParent* p, const IOObjContext& ctxt,
			const Setup& su )
    : uiGroup(p,su.seltxt_.isEmpty() ? ctxt.trgroup_.buf()
				     : su.seltxt_.getFullString())
    , selectionDone(this), optionalChecked(this)
    , ctxt_(ctxt), setup_(su)
{ init(); }

uiIOObjSel::~uiIOObjSel()
{
    detachAllNotifiers();
    delete ioobj_;
}

// Creates either checkbox_ or lbl_, and either combo_ or namefld_; the other methods test these
// pointers to learn which mode they are in. ctxt_.forread_ therefore has to be right before
// construction.
void uiIOObjSel::init()
{
    const uiString lbl = setup_.seltxt_.isEmpty()
		       ? uiString(ctxt_.trgroup_.buf()) : setup_.seltxt_;
    uiBaseObject* prev;
    if ( setup_.optional_ )
    {
	checkbox_ = new uiCheckBox( this, lbl );
	// Set before the callback is attached, because checkChg() uses selbut_, which does not exist
	// yet.
	checkbox_->setChecked( true );
	mAttachCB( checkbox_->activated, uiIOObjSel::checkChg );
	prev = checkbox_;
    }
    else
	prev = lbl_ = new uiLabel( this, lbl );
    if ( ctxt_.forread_ )
    {
	combo_ = new uiComboBox( this, name_ );
	combo_->attach( rightOf, prev );
	combo_->setPrefWidthInChar( 25 );
	mAttachCB( combo_->selectionChanged, uiIOObjSel::comboChg );
	prev = combo_;
    }
    else
    {
	namefld_ = new uiLineEdit( this, name_ );
	namefld_->attach( rightOf, prev );
	namefld_->setPrefWidthInChar( 25 );
	mAttachCB( namefld_->valueChanged, uiIOObjSel::nameChg );
	prev = namefld_;
    }
    selbut_ = new uiPushButton( this, uiString("Select"),
				mCB(this,uiIOObjSel,doSel), false );
    selbut_->attach( rightOf, prev );
    fillEntries();
    setHAlignObj( combo_ ? (uiBaseObject*)combo_ : (uiBaseObject*)namefld_ );
}

// Refilling puts the combo box on its first entry, whatever was chosen before; a caller that wants
// the old choice must take its key first and set it again, as updateInput() does.
void uiIOObjSel::fillEntries()
{
    names_.setEmpty();
    keys_.setEmpty();
    ObjectSet<IOObj> objs;
    IOM().getEntries( ctxt_, objs );
    for ( auto* o : objs )
    {
	names_.add( o->name() );
	keys_.add( o->key() );
    }
    deepErase( objs );
    if ( combo_ )
    {
	// Emptying and refilling would each report a change of choice; listeners should not see these
	// passing states.
	NotifyStopper ns( combo_->selectionChanged );
	combo_->setEmpty();
	combo_->addItems( names_ );
    }
}

void uiIOObjSel::updateInput()
{
    const MultiID cur = key( true );
    fillEntries();
    if ( !cur.isUdf() ) setInput( cur );
}

// The result lives until the next call, which deletes it, or until the field goes. When writing,
// key() also comes through here and so ends the life of an earlier result. An unchecked optional
// field gives null without a message, even when noerr is false.
const IOObj* uiIOObjSel::ioobj( bool noerr ) const
{
    delete ioobj_;
    ioobj_ = nullptr;
    if ( !isChecked() ) return nullptr;
    if ( combo_ )
    {
	const int idx = combo_->currentItem();
	if ( keys_.validIdx(idx) )
	    ioobj_ = IOM().get( keys_[idx] );
    }
    else if ( namefld_ && !BufferString(namefld_->text()).trimBlanks().isEmpty() )
    {
	BufferString nm( namefld_->text() );
	nm.trimBlanks();
	// The typed name is turned into an entry at this point, not while typing; blanks around it do
	// not count, so " Top " asks for "Top".
	ioobj_ = IOM().createEntry( ctxt_, nm );
    }
    if ( !ioobj_ && !noerr )
    {
	uiString msg( "Please select " );
	msg.append( setup_.seltxt_.isEmpty() ? uiString(ctxt_.trgroup_.buf())
					     : setup_.seltxt_ );
	uiMSG().error( msg );
    }
    return ioobj_;
}

// When reading, the key comes straight from keys_ and no object is fetched; when writing, it takes
// an entry made by ioobj().
MultiID uiIOObjSel::key( bool noerr ) const
{
    if ( combo_ )
    {
	const int idx = combo_->currentItem();
	if ( isChecked() && keys_.validIdx(idx) ) return keys_[idx];
	// Called for its error message only; it stays silent when the field is unchecked.
	if ( !noerr ) ioobj( false );
	return MultiID::udf();
    }
    const IOObj* o = ioobj( noerr );
    return o ? o->key() : MultiID::udf();
}

// The pointer refers to the field's own text, so copy it before changing the field.
const char* uiIOObjSel::getInput() const
{
    if ( combo_ ) return combo_->text();
    return namefld_ ? namefld_->text() : "";
}

// An unknown key causes one new reading of the store. The recursive call is made only once the key
// is listed, so it goes one level deep at most.
bool uiIOObjSel::setInput( const MultiID& k )
{
    const int idx = keys_.indexOf( k );
    if ( idx < 0 )
    {
	// Perhaps added to the store since the list was read.
	fillEntries();
	if ( keys_.indexOf(k) < 0 ) return false;
	return setInput( k );
    }
    if ( combo_ )
    {
	const int old = combo_->currentItem();
	combo_->setCurrentItem( idx );
	// The combo box does not notify when its index stays the same. Say a new key turns up at index
	// 0: the refill has silently put the combo box on 0 already, so without this trigger listeners
	// would miss the change.
	if ( old == idx ) selectionDone.trigger();
    }
    else if ( namefld_ )
	namefld_->setText( names_.get(idx) );
    return true;
}

// When writing, any text is accepted, known or not. When reading, the name must be in the list as
// last read; unlike setInput(), an unknown name does not lead to a new reading.
bool uiIOObjSel::setInputText( const char* nm )
{
    if ( namefld_ ) { namefld_->setText( nm ); return true; }
    const int idx = names_.indexOf( nm );
    return idx >= 0 && setInput( keys_[idx] );
}

// Has effect when writing only; a combo box keeps its choice.
void uiIOObjSel::setEmpty()
{
    if ( namefld_ ) namefld_->setText( "" );
}

// A field that is not optional has no check box and counts as checked, so callers need not ask
// isOptional() first.
bool uiIOObjSel::isChecked() const
{ return !checkbox_ || checkbox_->isChecked(); }

void uiIOObjSel::setChecked( bool yn )
{ if ( checkbox_ ) checkbox_->setChecked( yn ); }

uiBaseObject* uiIOObjSel::alignLabel() const
{
    if ( checkbox_ ) return checkbox_;
    return lbl_;
}

void uiIOObjSel::checkChg( CallBacker* )
{
    const bool yn = checkbox_->isChecked();
    if ( combo_ ) combo_->setSensitive( yn );
    if ( namefld_ ) namefld_->setSensitive( yn );
    selbut_->setSensitive( yn );
    // Comes last, so listeners find the input fields and the button already switched.
    optionalChecked.trigger();
}

void uiIOObjSel::comboChg( CallBacker* )	{ selectionDone.trigger(); }
void uiIOObjSel::nameChg( CallBacker* )		{ selectionDone.trigger(); }

// Cancelling, or closing without a choice, leaves the field as it was. The result is taken from
// the dialog's chosen key; the object that the dialog puts in ctio is not used here.
void uiIOObjSel::doSel( CallBacker* )
{
    CtxtIOObj ctio( ctxt_ );
    uiIOObjSelDlg dlg( this, ctio,
	uiString(BufferString("Select ",name_)), false );
    const MultiID cur = key( true );
    if ( !cur.isUdf() ) dlg.selGrp()->setChosen( TypeSet<MultiID>(1,cur) );
    if ( !dlg.go() || dlg.nrChosen() < 1 ) return;
    setInput( dlg.chosenID(0) );
}


// --- selection group and dialog --------------------------------------------

uiIOObjSelGrp::uiIOObjSelGrp( uiParent* p, const IOObjContext& ctxt,
			      const uiString& lbl, const Setup& su )
    : uiGroup(p,"IOObj selection group")
    , selectionChanged(this), ctxt_(ctxt)
{
    list_ = new uiListBox( this, uiListBox::Setup(su.choicemode_,lbl),
			   "Objects" );
    // The filter works on the list, so the list has to be there first; fullUpdate() in turn needs
    // both.
    filter_ = new uiListBoxFilter( *list_ );
    mAttachCB( list_->selectionChanged, uiIOObjSelGrp::listChg );
    fullUpdate();
}

uiIOObjSelGrp::uiIOObjSelGrp( uiParent* p, const IOObjContext& ctxt,
			      const Setup& su )
    : uiIOObjSelGrp(p,ctxt,uiString(),su)
{}

uiIOObjSelGrp::~uiIOObjSelGrp()
{
    detachAllNotifiers();
    // The filter is not a child: it goes while its list is still there.
    delete filter_;
}

// The names go in through the filter rather than the list, and the indices it gives back for
// chosen items are used directly on names_ and keys_. A single-choice list starts on its first
// entry.
void uiIOObjSelGrp::fullUpdate()
{
    names_.setEmpty();
    keys_.setEmpty();
    ObjectSet<IOObj> objs;
    IOM().getEntries( ctxt_, objs );
    for ( auto* o : objs ) { names_.add( o->name() ); keys_.add( o->key() ); }
    deepErase( objs );
    filter_->setItems( names_ );
    if ( !list_->isMultiChoice() && !names_.isEmpty() )
	list_->setCurrentItem( 0 );
}

void uiIOObjSelGrp::listChg( CallBacker* )	{ selectionChanged.trigger(); }

int uiIOObjSelGrp::nrChosen() const
{ TypeSet<int> idxs; filter_->getChosen( idxs ); return idxs.size(); }

// Returns a reference: into keys_, good until the next fullUpdate(), or to a shared default key
// when idx is out of range.
const MultiID& uiIOObjSelGrp::chosenID( int idx ) const
{
    static MultiID udf;
    TypeSet<int> idxs;
    filter_->getChosen( idxs );
    return idxs.validIdx(idx) ? keys_[idxs[idx]] : udf;
}

void uiIOObjSelGrp::getChosen( TypeSet<MultiID>& ks ) const
{
    TypeSet<int> idxs;
    filter_->getChosen( idxs );
    ks.setEmpty();
    for ( int i : idxs ) ks.add( keys_[i] );
}

void uiIOObjSelGrp::getChosen( BufferStringSet& nms ) const
{
    TypeSet<int> idxs;
    filter_->getChosen( idxs );
    nms.setEmpty();
    for ( int i : idxs ) nms.add( names_.get(i) );
}

// Keys that are not listed are skipped. With multiple choice the filter is given the result even
// if it is empty; with single choice the first key found counts, and finding none leaves the
// current row alone.
void uiIOObjSelGrp::setChosen( const TypeSet<MultiID>& ks )
{
    // Clearing the filter makes list rows equal to indices in keys_ again. With only entries 2 and
    // 5 showing, row 1 would be entry 5, and setCurrentItem() below would pick the wrong one.
    filter_->setFilter( "" );
    TypeSet<int> idxs;
    for ( const auto& k : ks )
    {
	const int i = keys_.indexOf( k );
	if ( i >= 0 ) idxs.add( i );
    }
    if ( list_->isMultiChoice() )
	filter_->setChosen( idxs );
    else if ( !idxs.isEmpty() )
	list_->setCurrentItem( idxs.first() );
}

// Translates names to keys and leaves the rest to the other overload, including the clearing of
// the filter.
void uiIOObjSelGrp::setChosen( const BufferStringSet& nms )
{
    TypeSet<MultiID> ks;
    for ( const auto& n : nms )
    {
	const int i = names_.indexOf( n );
	if ( i >= 0 ) ks.add( keys_[i] );
    }
    setChosen( ks );
}

void uiIOObjSelGrp::chooseAll( bool yn )
{
    // Without this, only the entries that pass the current filter would be in the list to choose.
    filter_->setFilter( "" );
    list_->chooseAll( yn );
}


// Keeps a reference to ctio, which must outlive the dialog: its object gives the initial choice
// and acceptOK() writes the new one into it.
uiIOObjSelDlg::uiIOObjSelDlg( uiParent* p, const Setup& su, CtxtIOObj& ctio )
    : uiDialog(p,uiDialog::Setup(su.title_.isEmpty()
		? uiString("Select") : su.title_))
    , ctio_(ctio)
{
    grp_ = new uiIOObjSelGrp( this, ctio.ctxt_,
	uiIOObjSelGrp::Setup(su.multiple_ ? OD::ChooseZeroOrMore
					  : OD::ChooseOnlyOne) );
    if ( ctio.ioobj_ )
	grp_->setChosen( TypeSet<MultiID>(1,ctio.ioobj_->key()) );
}

uiIOObjSelDlg::uiIOObjSelDlg( uiParent* p, CtxtIOObj& ctio,
			      const uiString& title, bool multi )
    : uiIOObjSelDlg(p,Setup(title).multiple(multi),ctio)
{}

// Fetches the first chosen entry anew and deletes the object of the previous call, so do not hold
// on to an earlier result.
const IOObj* uiIOObjSelDlg::ioObj() const
{
    delete ioobj_;
    ioobj_ = nullptr;
    if ( nrChosen() > 0 ) ioobj_ = IOM().get( chosenID(0) );
    return ioobj_;
}

// Names take precedence when both sets are filled. The return value does not tell whether anything
// matched.
bool uiIOObjSelDlg::applyScriptedChoice( const TypeSet<MultiID>& ks,
					 const BufferStringSet& nms )
{
    if ( !nms.isEmpty() ) grp_->setChosen( nms );
    else grp_->setChosen( ks );
    return true;
}

bool uiIOObjSelDlg::acceptOK( CallBacker* )
{
    // Nothing chosen is a valid answer with multiple choice, and ctio_ then keeps its object; with
    // single choice the OK is refused.
    if ( grp_->nrChosen() < 1 ) return grp_->getListField()->isMultiChoice();
    // Only the first choice fits in ctio_; with multiple choice the full set comes from
    // getChosen().
    ctio_.setObj( IOM().get(grp_->chosenID(0)) );
    return true;
}


// The fallback to the present object's name is tested before trimming, so a name of blanks alone
// does not fall back and gives false.
bool uiIOObj::fillCtio( CtxtIOObj& ctio, bool askoverwrite )
{
    BufferString nm = ctio.name();
    if ( nm.isEmpty() && ctio.ioobj_ ) nm = ctio.ioobj_->name();
    nm.trimBlanks();
    if ( nm.isEmpty() ) return false;
    // Serves only to find out whether the name is taken; it is deleted on both paths, and
    // createEntry() supplies the object for ctio.
    IOObj* existing = IOM().getLocal( nm, ctio.ctxt_.trgroup_ );
    if ( existing && askoverwrite )
    {
	const bool yn = uiMSG().askOverwrite( uiString(BufferString(
		"'",nm,"' already exists.\nDo you wish to overwrite it?")) );
	if ( !yn ) { delete existing; return false; }
    }
    delete existing;
    IOObj* obj = IOM().createEntry( ctio.ctxt_, nm );
    if ( !obj ) return false;
    ctio.setObj( obj );
    return true;
}


// --- seismic, surfaces, faults ---------------------------------------------

uiString uiSeisSel::defaultLabel( bool is2d, bool forread )
{
    BufferString s( forread ? "Input " : "Output " );
    s.add( is2d ? "2D" : "3D" ).add( " Data Type/Attribute" );
    return uiString( s );
}

// The entries offered follow from ctxt alone; su.is2d_ sets the default label and the answer of
// is2D(), so the two should agree.
uiSeisSel::uiSeisSel( uiParent* p, const IOObjContext& ctxt, const Setup& su )
    : uiIOObjSel(p,ctxt,uiIOObjSel::Setup(su.seltxt_.isEmpty()
		? defaultLabel(su.is2d_,ctxt.forread_) : su.seltxt_)
		.optional(su.optional_))
    , is2d_(su.is2d_)
{}

static IOObjContext seisCtxt( bool is2d, bool forread )
{
    IOObjContext c = is2d ? SeisTrc2DTranslatorGroup::ioContext()
			  : SeisTrcTranslatorGroup::ioContext();
    c.forread_ = forread;
    return c;
}

uiSeisSel::uiSeisSel( uiParent* p, bool is2d, bool forread )
    : uiSeisSel(p,seisCtxt(is2d,forread),Setup(is2d))
{}


// The order of the tests matters: a type with "2D" in it is settled before "Fault" is looked for.
// Whatever matches neither, an empty type included, is taken as a 3D horizon.
IOObjContext uiIOSurface::contextOf( const char* typ )
{
    const BufferString t( typ );
    if ( t == EMHorizon2DTranslatorGroup::sGroupName() || t.contains("2D") )
	return EMHorizon2DTranslatorGroup::ioContext();
    if ( t == EMFault3DTranslatorGroup::sGroupName() || t.contains("Fault") )
	return EMFault3DTranslatorGroup::ioContext();
    return EMHorizon3DTranslatorGroup::ioContext();
}

static IOObjContext surfCtxt( const char* typ, bool forread )
{
    IOObjContext c = uiIOSurface::contextOf( typ );
    c.forread_ = forread;
    return c;
}

uiIOSurface::uiIOSurface( uiParent* p, bool forread, const Setup& su )
    : uiGroup(p,"Surface selection")
    , inpChange(this), forread_(forread)
{
    uiString lbl( forread ? "Input " : "Output " );
    lbl.append( su.typname_.isEmpty() ? uiString(su.typ_) : su.typname_ );
    objfld_ = new uiIOObjSel( this, surfCtxt(su.typ_,forread), lbl );
    mAttachCB( objfld_->selectionDone, uiIOSurface::objSelCB );
    if ( forread && su.withattribfld_ )
    {
	attrlist_ = new uiListBox( this, uiListBox::Setup(OD::ChooseZeroOrMore,
				   uiString("Calculated attributes")),
				   "Calculated attributes" );
	attrlist_->attach( alignedBelow, objfld_ );
    }
    setHAlignObj( objfld_ );
    // The selector chose its first entry during its own construction, before the callback was
    // attached, so the attribute list has to be filled by hand once.
    objSelCB( nullptr );
}

uiIOSurface::~uiIOSurface()
{ detachAllNotifiers(); }

const IOObj* uiIOSurface::selIOObj() const
{ return objfld_->ioobj( true ); }

bool uiIOSurface::setInput( const MultiID& k )
{ return objfld_->setInput( k ); }

void uiIOSurface::getSelAttributes( BufferStringSet& nms ) const
{
    nms.setEmpty();
    if ( attrlist_ ) attrlist_->getChosen( nms );
}

// The attribute list exists for reading only, so key() is a plain look-up here and makes no entry.
// If nothing is chosen or the surface data cannot be read, vals stays empty and clears the
// attributes of the previous surface.
void uiIOSurface::objSelCB( CallBacker* )
{
    if ( attrlist_ )
    {
	BufferStringSet vals;
	const MultiID k = objfld_->key( true );
	if ( !k.isUdf() )
	{
	    EM::IOObjInfo info( k );
	    EM::SurfaceIOData sd;
	    uiString err;
	    if ( info.getSurfaceData(sd,err) ) vals = sd.valnames;
	}
	attrlist_->setItems( vals );
    }
    // Triggered after the list is refilled, so that listeners calling getSelAttributes() do not
    // get names of the previous surface.
    inpChange.trigger();
}

uiSurfaceRead::uiSurfaceRead( uiParent* p, const Setup& su )
    : uiIOSurface(p,true,su)
{}

uiSurfaceWrite::uiSurfaceWrite( uiParent* p, const Setup& su )
    : uiIOSurface(p,false,su)
{}


uiFaultParSel::uiFaultParSel( uiParent* p, bool is2d, bool )
    : uiGroup(p,"Fault selection")
    , selChange(this), is2d_(is2d)
{
    auto* lbl = new uiLabel( this, uiString(is2d ? "FaultStickSets" : "Faults") );
    txtfld_ = new uiLineEdit( this, "Faults" );
    txtfld_->setReadOnly( true );
    txtfld_->setPrefWidthInChar( 30 );
    txtfld_->attach( rightOf, lbl );
    auto* but = new uiPushButton( this, uiString("Select"),
				  mCB(this,uiFaultParSel,doDlg), false );
    but->attach( rightOf, txtfld_ );
    setHAlignObj( txtfld_ );
    updateSummary();
}

// Keys without an entry in the store are dropped, which keeps ids_ and names_ in step. selChange
// is triggered even if the set is the same as before.
void uiFaultParSel::setSelectedFaults( const TypeSet<MultiID>& ks )
{
    ids_.setEmpty();
    names_.setEmpty();
    for ( const auto& k : ks )
    {
	IOObj* o = IOM().get( k );
	if ( !o ) continue;
	ids_.add( k );
	names_.add( o->name() );
	delete o;
    }
    updateSummary();
    selChange.trigger();
}

BufferString uiFaultParSel::getSummary() const
{
    return names_.isEmpty() ? BufferString(" - ") : names_.cat( ", " );
}

void uiFaultParSel::updateSummary()
{ txtfld_->setText( getSummary() ); }

void uiFaultParSel::doDlg( CallBacker* )
{
    CtxtIOObj ctio( is2d_ ? EMFaultStickSetTranslatorGroup::ioContext()
			  : EMFault3DTranslatorGroup::ioContext() );
    uiIOObjSelDlg dlg( this, ctio, uiString("Select Faults"), true );
    dlg.selGrp()->setChosen( ids_ );
    if ( !dlg.go() ) return;
    // Collected in a set of its own, because setSelectedFaults() empties ids_ before reading its
    // argument. Accepting the dialog with nothing chosen clears the selection.
    TypeSet<MultiID> ks;
    dlg.getChosen( ks );
    setSelectedFaults( ks );
}
