/*
 * Turns what a script declares into rows of fields, and moves the values of those fields into and
 * out of a description. fillTable() has to come first: it makes the fields from the ExtProc, and
 * an item without a row leaves its pointer null, which the other methods test before use.
 * Callbacks raise the step-out and the sample window to the script's minimum when they change. The
 * extra parameters travel by way of the ExtProc, which holds their values and turns them into one
 * text and back.
 */
#include "uiscriptcalcinp.h"
#include "uiext_stepoutsel.h"
#include "uiorvattribed.h"
#include "extproc.h"
#include "scriptcalc.h"
#include "uifileinput.h"
#include "uigeninput.h"
#include "uilineedit.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include <climits>
#include <cstdlib>

using namespace Attrib;

// The existing folder a path names, links and ".." resolved; empty when
// there is none.
static BufferString canonicalDir( const char* path )
{
    // realpath() needs room for PATH_MAX characters and fails on a path that does not exist, which
    // gives the empty result.
    char buf[PATH_MAX];
    if ( !path || !*path || !::realpath(path,buf) || !File::isDirectory(buf) )
	return BufferString();
    return BufferString( buf );
}


// Starts with no rows and one column: each row is a single group in column 0, and without headers,
// grid and frame the table looks like a plain form.
uiScriptCalcInp::uiScriptCalcInp( uiParent* p )
    : uiTable(p,uiTable::Setup(0,1),"Script parameters")
{
    setTopHeaderHidden( true );
    setLeftHeaderHidden( true );
    showGrid( false );
    showFrame( false );
    setColumnStretchable( 0, true );
    setStretch( 2, 2 );
    setRowResizeMode( ResizeToContents );
    setColumnResizeMode( ResizeToContents );
}


uiScriptCalcInp::~uiScriptCalcInp()
{
    detachAllNotifiers();
    delete extproc_;
}


// Handing in the ExtProc already held changes nothing; without that test it would be deleted and
// then kept. The rows are not touched, so the caller has to empty or refill them.
void uiScriptCalcInp::setExtProc( ExtProc* ep )
{
    if ( ep == extproc_ ) return;
    delete extproc_;
    extproc_ = ep;
}


// Forgets the field pointers without deleting a widget. It must follow each clearing of the cells,
// or getParameters() and the callbacks would use fields that are no longer in the table.
void uiScriptCalcInp::clearFields()
{
    inpflds_.erase();
    outfld_ = nullptr;
    zmarginfld_ = nullptr;
    stepoutfld_ = nullptr;
    selectfld_ = nullptr;
    for ( auto*& fld : parflds_ ) fld = nullptr;
    extraflds_.clear();
}


void uiScriptCalcInp::emptyTable()
{
    clearTable();
    setNrRows( 0 );
    clearFields();
}


void uiScriptCalcInp::addRow( uiGroup* grp )
{
    insertRows( nrRows(), 1 );
    // The count already includes the new row: with 3 rows before, the group goes into row 3, the
    // last one.
    setCellGroup( RowCol(nrRows()-1,0), grp );
}


void uiScriptCalcInp::addRow( const char* key, uiGroup* grp )
{
    grp->display( true );
    // The key is the parameter's name in the script, by which getExtraParStr() and
    // showExtraValues() later ask the ExtProc for its type and value.
    extraflds_[key] = grp;
    addRow( grp );
}


// Starts from an empty table each time, so values typed in earlier are replaced by those the
// ExtProc holds. Without an ExtProc the table stays empty.
void uiScriptCalcInp::fillTable( const DescSet* ads, bool is2d )
{
    emptyTable();
    is2d_ = is2d;
    if ( !extproc_ ) return;
    ExtProc& ep = *extproc_;

    for ( const auto& nm : ep.getInputNames() )
    {
	auto* fld = new uiAttrSel( this, ads, is2d, uiString(nm.buf()) );
	inpflds_.add( fld );
	addRow( fld );
    }

    const BufferStringSet outnms = ep.getOutputNames();
    if ( !outnms.isEmpty() )
    {
	outfld_ = new uiGenInput( this, uiStrings::sOutput(),
				  StringListInpSpec(outnms) );
	addRow( outfld_ );
    }

    // A hidden step-out gets no row, but getParameters() still writes the script's own value for
    // it.
    if ( ep.hasStepOut() && !ep.hideStepOut() )
    {
	stepoutfld_ = new uiExt_StepOutSel( this, uiStepOutSel::Setup(is2d)
		.seltxt(tr("Stepout")).lbls("Inl Stepout","Crl Stepout") );
	stepoutfld_->setBinID( ep.stepout() );
	// In 2D the trace step-out is the one shown, "Same" or not.
	if ( ep.so_same() && !is2d )
	    stepoutfld_->displayFld2( false );
	// Attached after the first value is set, so filling the field does not trigger it. The
	// explicit call below then raises that value to the minimum.
	mAttachCB( stepoutfld_->valueChanged, uiScriptCalcInp::stepoutChangedCB );
	addRow( stepoutfld_ );
	stepoutChangedCB( nullptr );
    }

    if ( ep.hasZMargin() && !ep.hideZMargin() )
    {
	IntInpIntervalSpec inpspec;
	inpspec.setName( "Samples before", 0 ).setName( "Samples after", 1 );
	const bool sym = ep.zSymmetric();
	zmarginfld_ = new uiGenInput( this, sym ? tr("Z Window (+/-samples)")
					       : tr("Z Window (samples)"), inpspec );
	// The margin counts samples before as negative, the field shows them as positive: a margin of
	// -3 to 5 appears as 3 and 5.
	const Interval<int> zm = ep.zmargin();
	zmarginfld_->setValue( Interval<int>(-zm.start,zm.stop) );
	if ( sym )
	    zmarginfld_->displayField( false, 1 );
	mAttachCB( zmarginfld_->valueChanged, uiScriptCalcInp::zmarginChangedCB );
	addRow( zmarginfld_ );
	zmarginChangedCB( nullptr );
    }

    for ( const auto& key : ep.paramKeys() )
    {
	const BufferString type = ep.getParamType( key.buf() );
	if ( type == sKeyNumber() )
	{
	    auto* fld = new uiGenInput( this, uiString(key.buf()),
			    FloatInpSpec(ep.getParamFValue(key.buf())) );
	    addRow( key.buf(), fld );
	}
	else if ( type == sKeyFile() )
	{
	    auto* fld = new uiFileInput( this, uiString(key.buf()),
				uiFileInput::Setup().forread(true) );
	    setFileField( *fld, ep.getParamStrValue(key.buf()).buf() );
	    addRow( key.buf(), fld );
	}
	else if ( type == sKeySelect() )
	{
	    auto* fld = new uiGenInput( this, uiString(key.buf()),
			    StringListInpSpec(ep.getParamStrLstValue(key.buf())) );
	    // A value that is not among the options leaves the list at its own choice.
	    const BufferString val = ep.getParamStrValue( key.buf() );
	    if ( auto* cb = dynamic_cast<uiComboBox*>(fld->element(0)) )
		if ( cb->isPresent(val) ) cb->setCurrentItem( val.buf() );
	    addRow( key.buf(), fld );
	}
	else
	    ErrMsg( BufferString("Unknown Keytype: ",type) );
    }

    if ( ep.hasSelect() )
    {
	BufferStringSet opts;
	for ( int idx=0; idx<ep.numSelect(); idx++ )
	    opts.add( ep.selectOpt(idx) );
	selectfld_ = new uiGenInput( this, tr("Selection"),
				     StringListInpSpec(opts) );
	selectfld_->setTitleText( uiString(ep.selectName().buf()) );
	// This choice is kept as a position in the list, unlike a "Select" parameter, which is kept as
	// its text.
	selectfld_->setValue( ep.selectValue() );
	addRow( selectfld_ );
    }

    // An undeclared number leaves its place null instead of closing the gap, because idx is also
    // part of the name under which the value is stored.
    for ( int idx=0; idx<6; idx++ )
    {
	if ( !ep.hasParam(idx) ) continue;
	parflds_[idx] = new uiGenInput( this, uiString(ep.paramName(idx).buf()),
					FloatInpSpec(ep.paramValue(idx)) );
	addRow( parflds_[idx] );
    }
}


// The script names a folder relative to the data folder; it only starts
// the file dialog, and stays inside the data folder.
void uiScriptCalcInp::setFileField( uiFileInput& fld, const char* value ) const
{
    const BufferString val( value );
    if ( val.isEmpty() ) return;
    const FilePath fp( val.buf() );
    const BufferString datadir = GetDataDir();
    BufferString dir = fp.pathOnly();
    // An absolute value keeps its own folder; the check against the data folder is for relative
    // ones.
    if ( !fp.isAbsolute() )
    {
	BufferString full = datadir;
	if ( !dir.isEmpty() )
	    full = FilePath( datadir.buf(), dir.buf() ).fullPath();
	// Both sides are resolved before they are compared. Otherwise a data folder reached through a
	// link would not match, and ".." could lead out of it unseen.
	const BufferString canon = canonicalDir( full.buf() );
	const BufferString canondata = canonicalDir( datadir.buf() );
	// The added slash keeps "/data2" from counting as inside "/data". A folder that does not exist
	// is not inside either, and the data folder takes its place.
	const bool inside = !canon.isEmpty() && !canondata.isEmpty()
	    && (canon == canondata || canon.startsWith(
				BufferString(canondata.buf(),"/").buf()));
	dir = inside ? canon : datadir;
    }
    fld.setDefaultSelectionDir( dir.buf() );
    const BufferString nm = fp.fileName();
    if ( nm.contains('*') )
	fld.setFilter( nm.buf() );
    else if ( !nm.isEmpty() )
	fld.setFileName( nm.buf() );
}


// Corrects what was entered: with a minimum of 1 and 1, an entry of 0 and 5 becomes 1 and 5, or 1
// and 1 when the script wants both the same. An undefined value becomes the minimum.
void uiScriptCalcInp::stepoutChangedCB( CallBacker* )
{
    if ( !stepoutfld_ || !extproc_ || !extproc_->hasStepOut() ) return;
    const BinID minso = extproc_->so_minimum();
    BinID so = stepoutfld_->getBinID();
    if ( is2d_ )
	so.inl() = so.crl();	// the inline step-out is not used
    if ( so.inl() < minso.inl() || mIsUdf(so.inl()) ) so.inl() = minso.inl();
    if ( so.crl() < minso.crl() || mIsUdf(so.crl()) ) so.crl() = minso.crl();
    if ( extproc_->so_same() )
	so.crl() = so.inl() = is2d_ ? so.crl() : so.inl();
    if ( so != stepoutfld_->getBinID() )
    {
	// Writing the corrected value would otherwise call this method again.
	NotifyStopper ns( stepoutfld_->valueChanged );
	stepoutfld_->setBinID( so );
    }
}


void uiScriptCalcInp::zmarginChangedCB( CallBacker* )
{
    if ( !zmarginfld_ || !extproc_ || !extproc_->hasZMargin() ) return;
    // The minimum has the sign of a margin: -2 to 3 asks for at least 2 samples before and 3
    // after, so an entry of 1 and 7 becomes 2 and 7.
    const Interval<int> minzm = extproc_->z_minimum();
    Interval<int> win = zmarginfld_->getIInterval();	// before, after
    if ( mIsUdf(win.start) || win.start < -minzm.start )
	win.start = -minzm.start;
    if ( extproc_->zSymmetric() )
	win.stop = -win.start;	// hidden: only "before" counts
    else if ( mIsUdf(win.stop) || win.stop < minzm.stop )
	win.stop = minzm.stop;
    if ( win != zmarginfld_->getIInterval() )
    {
	NotifyStopper ns( zmarginfld_->valueChanged );
	zmarginfld_->setValue( win );
    }
}


bool uiScriptCalcInp::getParameters( Desc& desc, ChangeTracker& chtr )
{
    if ( !extproc_ )
    {
	ErrMsg( "uiScriptCalcInp::getParameters - extproc is nullptr" );
	return false;
    }
    ExtProc& ep = *extproc_;
    if ( ep.hasZMargin() )
    {
	// The script's own margin is what gets written when the window has no row.
	Interval<int> zm = ep.zmargin();
	if ( zmarginfld_ )
	{
	    const Interval<int> win = zmarginfld_->getIInterval();
	    // Back to the signs of a margin: 3 and 5 become -3 to 5. With a symmetric window the
	    // hidden field is ignored, and a shown 4 becomes -4 to 4.
	    zm = ep.zSymmetric() ? Interval<int>( -win.start, win.start )
				 : Interval<int>( -win.start, win.stop );
	}
	OrvAttribEd::setInterval( desc, ScriptCalc::zmarginStr(), zm, chtr );
    }
    if ( ep.hasStepOut() )
    {
	BinID so = stepoutfld_ ? stepoutfld_->getBinID() : ep.stepout();
	// 2D shows no inline step-out: the stored one stays.
	const ValParam* sopar = desc.getValParam( ScriptCalc::stepoutStr() );
	// stepoutChangedCB() copies the crossline value over the inline one in 2D. With 3 and 5 stored
	// and 7 shown, this writes 3 and 7, not 7 and 7.
	if ( is2d_ && stepoutfld_ && sopar )
	    so.inl() = sopar->getIntValue( 0 );
	OrvAttribEd::setBinID( desc, ScriptCalc::stepoutStr(), so, chtr );
    }
    if ( ep.hasSelect() && selectfld_ )
	OrvAttribEd::setInt( desc, ScriptCalc::selectStr(),
			     selectfld_->getIntValue(), chtr );
    for ( int idx=0; idx<6; idx++ )
	if ( ep.hasParam(idx) && parflds_[idx] )
	    OrvAttribEd::setFloat( desc,
		    BufferString(ScriptCalc::parStr(),idx).buf(),
		    parflds_[idx]->getFValue(), chtr );
    OrvAttribEd::setString( desc, ScriptCalc::encodedParStr(),
			    getExtraParStr().buf(), chtr );
    return true;
}


// The counterpart of getParameters(), for rows that fillTable() has made. An item that the
// description does not give keeps the value its row already shows. False means there is no ExtProc
// or the extra parameters could not be read.
bool uiScriptCalcInp::setParameters( const Desc& desc )
{
    if ( !extproc_ ) return false;
    ExtProc& ep = *extproc_;
    if ( zmarginfld_ )
    {
	Interval<int> zm;
	if ( OrvAttribEd::getInterval(desc,ScriptCalc::zmarginStr(),zm) )
	    zmarginfld_->setValue( Interval<int>(-zm.start,zm.stop) );
    }
    BinID so;
    if ( stepoutfld_ && OrvAttribEd::getBinID(desc,ScriptCalc::stepoutStr(),so) )
	stepoutfld_->setBinID( so );
    int sel;
    if ( selectfld_ && OrvAttribEd::getInt(desc,ScriptCalc::selectStr(),sel) )
	selectfld_->setValue( sel );
    for ( int idx=0; idx<6; idx++ )
    {
	float val;
	if ( parflds_[idx] && OrvAttribEd::getFloat(desc,
		    BufferString(ScriptCalc::parStr(),idx).buf(),val) )
	    parflds_[idx]->setValue( val );
    }
    BufferString extra;
    // An empty text is no failure: the extra parameters then stay as the script declares them.
    if ( ep.hasNewParams()
      && OrvAttribEd::getString(desc,ScriptCalc::encodedParStr(),extra)
      && !extra.isEmpty() )
	return setExtraParStr( extra );
    return true;
}


// Not a plain getter: the fields are first written into the ExtProc, which then encodes its values
// as one text.
BufferString uiScriptCalcInp::getExtraParStr()
{
    if ( !extproc_ ) return BufferString();
    ExtProc& ep = *extproc_;
    for ( const auto& it : extraflds_ )
    {
	const char* key = it.first.c_str();
	const BufferString type = ep.getParamType( key );
	if ( type == sKeyNumber() )
	{
	    if ( auto* fld = dynamic_cast<uiGenInput*>(it.second) )
		ep.setParamFValue( key, fld->getFValue() );
	}
	else if ( type == sKeyFile() )
	{
	    if ( auto* fld = dynamic_cast<uiFileInput*>(it.second) )
		ep.setParamStrValue( key, fld->fileName().buf() );
	}
	else if ( type == sKeySelect() )
	{
	    if ( auto* fld = dynamic_cast<uiGenInput*>(it.second) )
		ep.setParamStrValue( key, fld->text() );
	}
    }
    return ep.getParamsEncodedStr();
}


bool uiScriptCalcInp::setExtraParStr( const BufferString& txt )
{
    // The text is read before a field changes, so on failure the rows keep what they show.
    if ( !extproc_ || !extproc_->setParamsEncodedStr(txt) )
	return false;
    showExtraValues();
    return true;
}


// Needs an ExtProc and does not test for one; setExtraParStr() has done so before it calls this.
void uiScriptCalcInp::showExtraValues()
{
    ExtProc& ep = *extproc_;
    for ( const auto& it : extraflds_ )
    {
	const char* key = it.first.c_str();
	const BufferString type = ep.getParamType( key );
	if ( type == sKeyNumber() )
	{
	    if ( auto* fld = dynamic_cast<uiGenInput*>(it.second) )
		fld->setValue( ep.getParamFValue(key) );
	}
	else if ( type == sKeyFile() )
	{
	    if ( auto* fld = dynamic_cast<uiFileInput*>(it.second) )
		setFileField( *fld, ep.getParamStrValue(key).buf() );
	}
	else if ( type == sKeySelect() )
	{
	    auto* fld = dynamic_cast<uiGenInput*>( it.second );
	    auto* cb = fld ? dynamic_cast<uiComboBox*>(fld->element(0))
			   : nullptr;
	    const BufferString val = ep.getParamStrValue( key );
	    // As in fillTable(), a text that is not among the options leaves the list alone.
	    if ( cb && cb->isPresent(val) )
		cb->setCurrentItem( val.buf() );
	}
    }
}
