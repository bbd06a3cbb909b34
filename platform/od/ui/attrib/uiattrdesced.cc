/*
 * Provides the input selector of the attribute editors and the base class that moves values
 * between an editor and a description. The selector's list is one row of choices backed by two
 * arrays: visible descriptions of the set come first, then stored data the set does not show yet.
 * setDesc() fills an editor's parameters, inputs and output, and commit() takes them back in the
 * same order. On the way back fillInp() first has a chosen stored volume added to the set, then
 * links its description, and reports a real change to the change tracker.
 */
#include "uiattrdesced.h"
#include "uilineedit.h"
#include "attribstorage.h"
#include "ioman.h"
#include "seisioobjinfo.h"
#include "survinfo.h"

using namespace Attrib;

void ChangeTracker::setChanged()
{
    if ( chgd_ ) *chgd_ = true;
    else if ( counter_ ) (*counter_)++;
    else own_++;
}


// --- uiAttrSel -------------------------------------------------------------

uiAttrSel::uiAttrSel( uiParent* p, const DescSet* ads, bool is2d,
		      const uiString& title )
    : uiGroup(p,title.getFullString())
    , selectionDone(this), ads_(ads), is2d_(is2d)
{
    lbl_ = new uiLabel( this, title );
    combo_ = new uiComboBox( this, title.getFullString() );
    combo_->setPrefWidthInChar( 25 );
    combo_->attach( rightOf, lbl_ );
    mAttachCB( combo_->selectionChanged, uiAttrSel::selChg );
    setHAlignObj( combo_ );
    fillChoices();
}

uiAttrSel::~uiAttrSel()
{ detachAllNotifiers(); }

void uiAttrSel::setDescSet( const DescSet* ads )
{
    ads_ = ads;
    fillChoices();
}

// Passes over hidden stored descriptions, so that fillChoices() still offers their data from the
// data store. findStored() below accepts hidden ones too.
static DescID findStoredIn( const DescSet* ads, const MultiID& key )
{
    if ( !ads ) return DescID();
    for ( int i=0; i<ads->size(); i++ )
    {
	const Desc* d = ads->desc( i );
	if ( d && d->isStored() && !d->isHidden() && d->getStoredID() == key )
	    return ads->getID( i );
    }
    return DescID();
}

void uiAttrSel::fillChoices()
{
    // Kept as text, because the index of a choice shifts when descriptions are added or removed.
    const BufferString cur = combo_->text();
    BufferStringSet nms;
    descids_.setEmpty();
    storedids_.setEmpty();
    if ( ads_ )
	for ( int i=0; i<ads_->size(); i++ )
	{
	    const Desc* d = ads_->desc( i );
	    // Skips the ID and the name together: names and IDs must stay in step for the index
	    // arithmetic of attribID().
	    if ( !d || d->isHidden() ) continue;
	    descids_.add( ads_->getID(i) );
	    nms.add( d->isStored() ? BufferString("[",d->userRef(),"]")
				   : BufferString(d->userRef()) );
	}
    ObjectSet<IOObj> objs;
    if ( !IOM().isBad() )
	IOM().getEntries( is2d_ ? SeisTrc2DTranslatorGroup::ioContext()
				: SeisTrcTranslatorGroup::ioContext(), objs );
    for ( auto* o : objs )
    {
	// Stored data already in the set is offered once, as its description.
	if ( findStoredIn(ads_,o->key()).isValid() ) continue;
	storedids_.add( o->key() );
	nms.add( BufferString("[",o->name(),"]") );
    }
    deepErase( objs );
    // Emptying and refilling the list is no choice of the user and must not reach selectionDone.
    NotifyStopper ns( combo_->selectionChanged );
    combo_->setEmpty();
    combo_->addItems( nms );
    if ( !cur.isEmpty() && combo_->isPresent(cur) )
	combo_->setCurrentItem( cur.buf() );
}

int uiAttrSel::nrChoices() const
{ return combo_->size(); }

BufferStringSet uiAttrSel::choiceNames() const
{ return combo_->items(); }

const char* uiAttrSel::getInput() const
{ return combo_->text(); }

static DescID findStored( const DescSet* ads, const MultiID& key )
{
    if ( !ads ) return DescID();
    for ( int i=0; i<ads->size(); i++ )
    {
	const Desc* d = ads->desc( i );
	if ( d && d->isStored() && d->getStoredID() == key )
	    return ads->getID( i );
    }
    return DescID();
}

DescID uiAttrSel::attribID() const
{
    const int idx = combo_->currentItem();
    if ( idx < 0 ) return DescID();
    if ( idx < descids_.size() ) return descids_[idx];
    // With 3 descriptions and 2 stored volumes, item 4 gives 4 - 3 = 1, the second stored volume.
    const int sidx = idx - descids_.size();
    if ( !storedids_.validIdx(sidx) ) return DescID();
    return findStored( ads_, storedids_[sidx] );
}

void uiAttrSel::processInput()
{
    // Negative when a description is chosen, which validIdx() refuses: nothing has to be added
    // then.
    const int idx = combo_->currentItem() - descids_.size();
    if ( !ads_ || !storedids_.validIdx(idx) ) return;
    if ( findStored(ads_,storedids_[idx]).isValid() ) return;
    // The selector offers the set's stored data: adding it is its job, as
    // the host's selector does, although it is handed the set as const.
    auto* ads = const_cast<DescSet*>( ads_ );
    // Named as the data set: the list puts the brackets around it.
    PtrMan<IOObj> ioobj = IOM().get( storedids_[idx] );
    BufferString nm( ioobj ? ioobj->name().buf() : combo_->text() );
    // The list is not refilled here. The choice stays in the stored part, and attribID() now finds
    // the new description by its key.
    processed_ = ads->getStoredID( storedids_[idx].toString(), 0, nm.buf() );
}

bool uiAttrSel::getRanges( TrcKeyZSampling& cs ) const
{
    const Desc* d = nullptr;
    const DescID id = attribID();
    if ( ads_ && id.isValid() ) d = ads_->getDesc( id );
    BufferString storedid;
    if ( d )
    {
	// Down to the stored data it stands on.
	for ( int guard=0; d && !d->isStored() && guard<100; guard++ )
	    d = d->nrInputs() > 0 ? d->getInput( 0 ) : nullptr;
	// The chain of first inputs ended at a description without inputs, so there is no data to take
	// ranges from.
	if ( !d ) return false;
	storedid = d->getStoredIDStr();
    }
    else
    {
	const int idx = combo_->currentItem() - descids_.size();
	if ( !storedids_.validIdx(idx) ) return false;
	storedid = storedids_[idx].toString();
    }
    // Data in memory is tried first under this ID; the data store is read when there is none.
    if ( RefMan<MemSeisData> mem = MemSeisData::find(storedid) )
    {
	cs.hsamp_ = mem->horSampling();
	cs.zsamp_ = mem->zSampling();
	return true;
    }
    MultiID key;
    if ( !key.fromString(storedid) ) return false;
    SeisIOObjInfo info( key );
    return info.isOK() && info.getRanges( cs );
}

void uiAttrSel::setDesc( const Desc* d )
{
    if ( !d ) return;
    // The list must come from the set the description belongs to, or its ID would not be found.
    // With the same set a refill still picks up descriptions added since.
    if ( ads_ && d->descSet() != ads_ && d->descSet() )
	setDescSet( d->descSet() );
    else
	fillChoices();
    if ( ads_ && ads_->getID(*d).isValid() )
	setDescID( ads_->getID(*d) );
    else if ( d->isStored() )
	setStoredInput( d->getStoredID() );
}

void uiAttrSel::setDescID( const DescID& id )
{
    const int idx = descids_.indexOf( id );
    if ( idx >= 0 ) combo_->setCurrentItem( idx );
    else
    {
	// A hidden stored description is not among descids_, but its data can be listed as a stored
	// volume and is then chosen by key.
	const Desc* d = ads_ ? ads_->getDesc( id ) : nullptr;
	if ( d && d->isStored() ) setStoredInput( d->getStoredID() );
    }
}

bool uiAttrSel::setStoredInput( const MultiID& key )
{
    // Not found also when the volume already has a visible description in the set, as it is then
    // listed under that.
    const int idx = storedids_.indexOf( key );
    if ( idx < 0 ) return false;
    combo_->setCurrentItem( descids_.size() + idx );
    return true;
}

void uiAttrSel::setDataPackInput( const DataPack::FullID& fid )
{ dpfid_ = fid; }

void uiAttrSel::selChg( CallBacker* )
{ selectionDone.trigger(); }


// --- uiAttrDescEd ----------------------------------------------------------

uiAttrDescEd::uiAttrDescEd( uiParent* p, bool is2d, const HelpKey& hk )
    : uiGroup(p,"Attribute editor")
    , is2d_(is2d), helpkey_(hk)
{}

uiAttrDescEd::~uiAttrDescEd()
{ detachAllNotifiers(); }

void uiAttrDescEd::setDescSet( DescSet* ds )
{
    ads_ = ds;
    for ( auto* fld : inpflds_ )
	fld->setDescSet( ds );
}

bool uiAttrDescEd::getOutput( Desc& d )
{
    fillOutput( d, 0 );
    return true;
}

bool uiAttrDescEd::setDesc( const Desc& d )
{
    if ( BufferString(d.attribName()) != attribName() ) return false;
    // The result tells about the parameters alone; inputs and output are filled in either case.
    const bool ok = setParameters( d );
    setInput( d );
    setOutput( d );
    return ok;
}

bool uiAttrDescEd::commit( Desc& d )
{
    if ( BufferString(d.attribName()) != attribName() ) return false;
    // A failure here leaves before inputs and output are touched. updateParams() comes last, to
    // work on the values just written.
    if ( !getParameters(d) ) return false;
    getInput( d );
    getOutput( d );
    d.updateParams();
    return true;
}

uiAttrSel* uiAttrDescEd::createInpFld( bool is2d, const uiString& lbl )
{
    // An editor making its fields in its constructor has no set yet. The field accepts null and
    // gets the set later through setDescSet(), which is why it is remembered.
    auto* fld = new uiAttrSel( this, ads_, is2d, lbl );
    inpflds_.add( fld );
    return fld;
}

bool uiAttrDescEd::putInp( uiAttrSel* fld, const Desc& d, int inpnr )
{
    if ( !fld ) return false;
    // Must precede setDesc(), which looks the input up in the field's set.
    if ( d.descSet() ) fld->setDescSet( d.descSet() );
    const Desc* inp = d.getInput( inpnr );
    if ( inp ) fld->setDesc( inp );
    return true;
}

bool uiAttrDescEd::fillInp( uiAttrSel* fld, Desc& d, int inpnr )
{
    if ( !fld || inpnr < 0 || inpnr >= d.nrInputs() ) return false;
    // Must come before attribID(), which is undefined for a stored volume not yet in the set.
    fld->processInput();
    const DescID id = fld->attribID();
    const DescSet* ads = d.descSet() ? d.descSet() : fld->getDescSet();
    const Desc* inp = ads && id.isValid() ? ads->getDesc( id ) : nullptr;
    // An unchanged input is not reported, so that leaving an untouched editor does not mark the
    // set as changed.
    if ( d.getInput(inpnr) != inp )
    {
	d.setInput( inpnr, inp );
	chtr_.setChanged();
    }
    return true;
}

void uiAttrDescEd::fillOutput( Desc& d, int selout )
{
    if ( d.selectedOutput() == selout ) return;
    d.selectOutput( selout );
    chtr_.setChanged();
}

// In a time survey "Start" without a postfix gives "Start time (ms)"; in a depth survey in feet it
// gives "Start depth (ft)".
uiString uiAttrDescEd::zDepLabel( const uiString& pre, const uiString& post ) const
{
    BufferString lbl;
    // "Background " and "Background" give the same label.
    if ( !pre.isEmpty() ) lbl.add( pre.getFullString() );
    if ( !lbl.isEmpty() && !lbl.endsWith(" ") ) lbl.add( " " );
    lbl.add( SI().zIsTime() ? "time" : "depth" );
    if ( !post.isEmpty() ) lbl.add( " " ).add( post.getFullString() );
    lbl.add( " " ).add( SI().zIsTime() ? "(ms)" : (SI().zInFeet() ? "(ft)" : "(m)") );
    return uiString( lbl );
}

DataPack::FullID uiAttrDescEd::getInputDPID( const uiAttrSel* fld ) const
{
    if ( !fld ) return DataPack::FullID();
    // The field's own data pack goes before the first one given to the editor as a whole.
    if ( fld->dataPackID().isValid() ) return fld->dataPackID();
    return dpfids_.isEmpty() ? DataPack::FullID() : dpfids_.first();
}

Desc* uiAttrDescEd::getInputDescFromDP( const uiAttrSel* fld ) const
{
    const DataPack::FullID fid = getInputDPID( fld );
    if ( fid.isUdf() ) return nullptr;
    const DataPack* dp = DPM().get( fid );
    if ( !dp ) return nullptr;
    return Desc::createStored( BufferString("dp:",fid.packID()),
			       dp->name().buf() );
}
