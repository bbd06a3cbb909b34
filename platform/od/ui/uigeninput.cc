/*
 * Turns typed descriptions of input values into a labelled row of input widgets, and moves values
 * between those widgets and the caller. Each DataInpSpec subclass keeps its values and defaults as
 * text, and numberText converts a number to that text within the limits set. A uiGenInput clones
 * the specs it is given, and makeElements builds one widget per spec element: a radio button pair,
 * a combo box or a line edit. Getters and setters address widgets by one flat index running over
 * all specs, and choose their conversion from the actual widget class. Widget changes come back
 * through elemChg, retPressed and checkChg, which trigger the notifiers. An optional check box can
 * take the label's place and switch the sensitivity of all elements.
 */
#include "uigeninput.h"
#include "uibutton.h"
#include "uilineedit.h"
#include "uiqtutil.h"
#include <QHBoxLayout>
#include <QRadioButton>
#include <cmath>

// --- input descriptions ----------------------------------------------------

DataInpSpec::DataInpSpec( Type t, int nrelems )
    : type_(t)
    , vals_(nrelems), defs_(nrelems), names_(nrelems)
    , limits_(nrelems), haslimits_(nrelems,false)
{}

DataInpSpec& DataInpSpec::setName( const char* nm, int idx )
{
    // An index out of range is ignored, as it is in the text setters below, so callers get no sign
    // that nothing was stored.
    if ( idx >= 0 && idx < nElems() ) names_[idx] = nm;
    return *this;
}

const char* DataInpSpec::name( int idx ) const
{ return idx>=0 && idx<nElems() ? names_[idx].buf() : ""; }

// A negative idx gives every element the same limits. Text already stored is left as it is; limits
// act on numbers that pass through numberText afterwards.
DataInpSpec& DataInpSpec::setLimits( const StepInterval<double>& r, int idx )
{
    for ( int i=0; i<nElems(); i++ )
	if ( idx < 0 || i == idx )
	{
	    StepInterval<double> lim( r );
	    // numberText tests start first and stop second, which works only if start is the lower
	    // end. Unsorted limits 10 to 0 would turn 5 into 10 and then into 0.
	    lim.sort();
	    limits_[i] = lim;
	    haslimits_[i] = true;
	}
    return *this;
}

bool DataInpSpec::hasLimits( int idx ) const
{ return idx>=0 && idx<nElems() && haslimits_[idx]; }

// Without limits this returns a default StepInterval, so call hasLimits first to tell that from
// limits really set.
StepInterval<double> DataInpSpec::limits( int idx ) const
{ return hasLimits(idx) ? limits_[idx] : StepInterval<double>(); }

void DataInpSpec::setText( const char* t, int idx )
{ if ( idx >= 0 && idx < nElems() ) vals_[idx] = t; }

void DataInpSpec::setDefaultText( const char* t, int idx )
{ if ( idx >= 0 && idx < nElems() ) defs_[idx] = t; }

// Rounds half away from zero, the same for both signs: with nrdec 0, 2.5 gives floor(3.0) = 3 and
// -2.5 gives ceil(-3.0) = -3. A negative nrdec means no rounding.
static double roundDec( double v, int nrdec )
{
    if ( nrdec < 0 ) return v;
    const double f = std::pow( 10., nrdec );
    const double s = v * f;
    return double( s < 0 ? std::ceil(s-0.5) : std::floor(s+0.5) ) / f;
}

// Gives the text to show for a number: first clamped to the limits of element idx, then formatted
// by type. Undefined and NaN values give an empty string, which is how a field shows that it has
// no value.
BufferString DataInpSpec::numberText( double v, int idx ) const
{
    if ( mIsUdf(v) || std::isnan(v) ) return BufferString();
    if ( hasLimits(idx) )
    {
	const StepInterval<double>& lim = limits_[idx];
	// Each end is tested by itself, so a range may be open on one side by leaving that end
	// undefined. The step plays no part here: values are not snapped to it.
	if ( !mIsUdf(lim.start) && v < lim.start ) v = lim.start;
	if ( !mIsUdf(lim.stop) && v > lim.stop ) v = lim.stop;
    }
    if ( isIntType() )
    {
	// Integer types round to the nearest whole number, so 2.6 becomes 3. Results at or beyond the
	// bound on either side give empty text instead of digits.
	const od_int64 iv = mNINT64( v );
	if ( iv >= 2109876543 || iv <= -2109876543 ) return BufferString();
	return BufferString( OD::numText(iv) );
    }
    if ( nrdec_ >= 0 )
	return BufferString( OD::numText(roundDec(v,nrdec_),nrdec_) );
    // Formatted as float, because the widened value carries digits the user never entered: 0.1f
    // held in a double is about 0.10000000149.
    if ( type_ == floatTp || type_ == floatIntervalTp )
	return BufferString( OD::numText(float(v)) );
    return BufferString( OD::numText(v) );
}

IntInpSpec::IntInpSpec( int v ) : DataInpSpec(intTp,1)
{
    // The string made by numText lives until the end of this statement, so the pointer from
    // c_str() stays valid during the call. Do not store it in a variable first.
    setText( mIsUdf(v) ? "" : OD::numText(v).c_str() );
    setDefaultText( text() );
}

IntInpSpec::IntInpSpec( int v, int mn, int mx, int st ) : IntInpSpec(v)
{ setLimits( StepInterval<int>(mn,mx,st) ); }

// A plain interval has no step, so 1 is filled in; the float and double versions do the same.
IntInpSpec& IntInpSpec::setLimits( const Interval<int>& r )
{ DataInpSpec::setLimits( StepInterval<double>(r.start,r.stop,1) ); return *this; }

IntInpSpec& IntInpSpec::setLimits( const StepInterval<int>& r )
{ DataInpSpec::setLimits( StepInterval<double>(r.start,r.stop,r.step) ); return *this; }

FloatInpSpec::FloatInpSpec( float v ) : DataInpSpec(floatTp,1)
{
    setText( mIsUdf(v) ? "" : OD::numText(v).c_str() );
    setDefaultText( text() );
}

FloatInpSpec::FloatInpSpec( float v, float mn, float mx, float st )
    : FloatInpSpec(v)
{ setLimits( StepInterval<float>(mn,mx,st) ); }

FloatInpSpec& FloatInpSpec::setLimits( const Interval<float>& r )
{ DataInpSpec::setLimits( StepInterval<double>(r.start,r.stop,1) ); return *this; }

FloatInpSpec& FloatInpSpec::setLimits( const StepInterval<float>& r )
{ DataInpSpec::setLimits( StepInterval<double>(r.start,r.stop,r.step) ); return *this; }

DoubleInpSpec::DoubleInpSpec( double v ) : DataInpSpec(doubleTp,1)
{
    setText( mIsUdf(v) ? "" : OD::numText(v).c_str() );
    setDefaultText( text() );
}

DoubleInpSpec& DoubleInpSpec::setLimits( const Interval<double>& r )
{ DataInpSpec::setLimits( StepInterval<double>(r.start,r.stop,1) ); return *this; }

StringInpSpec::StringInpSpec( const char* s ) : DataInpSpec(stringTp,1)
{ setText( s ); setDefaultText( s ); }

StringListInpSpec::StringListInpSpec( const BufferStringSet& s )
    : DataInpSpec(stringListTp,1)
{
    strings_ = s;
    // The value of a list is the index of the chosen string written as text, not the string
    // itself; "0" selects the first.
    setText( "0" ); setDefaultText( "0" );
}

StringListInpSpec::StringListInpSpec( const char** s )
    : StringListInpSpec(BufferStringSet(s))
{}

StringListInpSpec::StringListInpSpec( const std::vector<uiString>& s )
    : DataInpSpec(stringListTp,1)
{
    for ( const auto& u : s ) strings_.add( u.getFullString() );
    setText( "0" ); setDefaultText( "0" );
}

// Changes the current value only; the default text stays at "0". The index is not checked against
// the number of strings.
StringListInpSpec& StringListInpSpec::setValue( int idx )
{ setText( OD::numText(idx).c_str() ); return *this; }

BoolInpSpec::BoolInpSpec( bool yn, const uiString& t, const uiString& f, bool )
    : DataInpSpec(boolTp,1)
{
    truetxt_ = t;
    falsetxt_ = f;
    // A bool is stored as "1" or "0" whatever the two display texts are; makeElements compares
    // with "1" to get the state back.
    setText( yn ? "1" : "0" ); setDefaultText( text() );
}

// Two elements, start and stop, or three when there is a step. The value constructors delegate
// here first, since setValue reads withstep_ to decide whether to write element 2.
IntInpIntervalSpec::IntInpIntervalSpec( bool withstep )
    : DataInpSpec(intIntervalTp,withstep ? 3 : 2)
{ withstep_ = withstep; }

IntInpIntervalSpec::IntInpIntervalSpec( const Interval<int>& r )
    : IntInpIntervalSpec(false)
{ setValue( r ); }

IntInpIntervalSpec::IntInpIntervalSpec( const StepInterval<int>& r )
    : IntInpIntervalSpec(true)
{ setValue( r ); }

IntInpIntervalSpec& IntInpIntervalSpec::setLimits( const StepInterval<int>& r,
						   int idx )
{
    DataInpSpec::setLimits( StepInterval<double>(r.start,r.stop,r.step), idx );
    return *this;
}

IntInpIntervalSpec& IntInpIntervalSpec::setLimits( const Interval<int>& r,
						   int idx )
{ return setLimits( StepInterval<int>(r.start,r.stop,1), idx ); }

// Writes the value through numberText, so limits set earlier clamp each element by its own range,
// and then makes the result the default as well.
IntInpIntervalSpec& IntInpIntervalSpec::setValue( const StepInterval<int>& r )
{
    setText( numberText(r.start,0), 0 );
    setText( numberText(r.stop,1), 1 );
    if ( withstep_ ) setText( numberText(r.step,2), 2 );
    for ( int i=0; i<nElems(); i++ ) setDefaultText( text(i), i );
    return *this;
}

// With a step element present, its text is left unchanged, but the loop still copies that text to
// its default.
IntInpIntervalSpec& IntInpIntervalSpec::setValue( const Interval<int>& r )
{
    setText( numberText(r.start,0), 0 );
    setText( numberText(r.stop,1), 1 );
    for ( int i=0; i<nElems(); i++ ) setDefaultText( text(i), i );
    return *this;
}

FloatInpIntervalSpec::FloatInpIntervalSpec( bool withstep )
    : DataInpSpec(floatIntervalTp,withstep ? 3 : 2)
{ withstep_ = withstep; }

FloatInpIntervalSpec::FloatInpIntervalSpec( const Interval<float>& r )
    : FloatInpIntervalSpec(false)
{
    setText( numberText(r.start,0), 0 );
    setText( numberText(r.stop,1), 1 );
}

FloatInpIntervalSpec::FloatInpIntervalSpec( const StepInterval<float>& r )
    : FloatInpIntervalSpec(true)
{
    setText( numberText(r.start,0), 0 );
    setText( numberText(r.stop,1), 1 );
    setText( numberText(r.step,2), 2 );
}

FloatInpIntervalSpec& FloatInpIntervalSpec::setLimits(
				const StepInterval<float>& r, int idx )
{
    DataInpSpec::setLimits( StepInterval<double>(r.start,r.stop,r.step), idx );
    return *this;
}

FloatInpIntervalSpec& FloatInpIntervalSpec::setLimits(
				const Interval<float>& r, int idx )
{ return setLimits( StepInterval<float>(r.start,r.stop,1), idx ); }

DoubleInpIntervalSpec::DoubleInpIntervalSpec( bool withstep )
    : DataInpSpec(doubleIntervalTp,withstep ? 3 : 2)
{ withstep_ = withstep; }

DoubleInpIntervalSpec::DoubleInpIntervalSpec( const Interval<double>& r )
    : DoubleInpIntervalSpec(false)
{
    // An undefined end becomes an empty text, since numberText returns nothing for it.
    setText( numberText(r.start,0), 0 );
    setText( numberText(r.stop,1), 1 );
}

DoubleInpIntervalSpec::DoubleInpIntervalSpec( const StepInterval<double>& r )
    : DoubleInpIntervalSpec(true)
{
    setText( numberText(r.start,0), 0 );
    setText( numberText(r.stop,1), 1 );
    setText( numberText(r.step,2), 2 );
}


// --- bool element ----------------------------------------------------------

uiGenInputBoolFld::uiGenInputBoolFld( uiParent* p, const uiString& t,
				      const uiString& f, bool yn,
				      const char* nm )
    : uiObject(p,nm), valueChanged(this)
    , yn_(yn), truetxt_(t), falsetxt_(f)
{}

// The one place where the state changes, for program calls and for clicks. Setting the current
// value again does nothing, which also ends the circle of setValue, view update and toggled
// signal.
void uiGenInputBoolFld::setValue( bool yn )
{
    if ( yn == yn_ ) return;
    yn_ = yn;
    // The state and the view request come before the trigger, so a listener that asks for the
    // value gets the new one.
    viewChanged();
    valueChanged.trigger();
}

QWidget* uiGenInputBoolFld::createView( QWidget* pv )
{
    auto* w = new QWidget( pv );
    auto* lay = new QHBoxLayout( w );
    lay->setContentsMargins( 0, 0, 0, 0 );
    auto* yb = new QRadioButton( w );
    auto* nb = new QRadioButton( w );
    // syncView finds the buttons by these object names, so both places must use the same ones.
    yb->setObjectName( "yes" );
    nb->setObjectName( "no" );
    lay->addWidget( yb );
    lay->addWidget( nb );
    // One connection is enough: Qt makes radio buttons with the same parent exclusive, so clicking
    // "no" switches "yes" off and arrives here with on false.
    QObject::connect( yb, &QRadioButton::toggled, [this](bool on)
    { if ( fromView() ) return; ViewEdit ve(*this); setValue( on ); } );
    return w;
}

// Needs an existing view_, as the buttons are looked up in it without a test.
void uiGenInputBoolFld::syncView()
{
    auto* yb = view_->findChild<QRadioButton*>( "yes" );
    auto* nb = view_->findChild<QRadioButton*>( "no" );
    yb->setText( uiQt::toQ(truetxt_) );
    nb->setText( uiQt::toQ(falsetxt_) );
    // Both calls are needed. Qt does not let the checked button of an exclusive pair be unchecked
    // directly, so going from yes to no is done by the second call, which checks "no" and thereby
    // clears "yes".
    yb->setChecked( yn_ );
    nb->setChecked( !yn_ );
}


// --- uiGenInput ------------------------------------------------------------

uiGenInput::uiGenInput( uiParent* p, const uiString& lbl, const DataInpSpec& s )
    : uiGroup(p,lbl.getFullString())
    , valueChanged(this), checked(this), updateRequested(this), label_(lbl)
{ init( {&s} ); }

uiGenInput::uiGenInput( uiParent* p, const uiString& lbl,
			const DataInpSpec& s1, const DataInpSpec& s2 )
    : uiGroup(p,lbl.getFullString())
    , valueChanged(this), checked(this), updateRequested(this), label_(lbl)
{ init( {&s1,&s2} ); }

uiGenInput::uiGenInput( uiParent* p, const uiString& lbl,
			const DataInpSpec& s1, const DataInpSpec& s2,
			const DataInpSpec& s3 )
    : uiGroup(p,lbl.getFullString())
    , valueChanged(this), checked(this), updateRequested(this), label_(lbl)
{ init( {&s1,&s2,&s3} ); }

uiGenInput::uiGenInput( uiParent* p, const uiString& lbl, const char* txt )
    : uiGroup(p,lbl.getFullString())
    , valueChanged(this), checked(this), updateRequested(this), label_(lbl)
{ const StringInpSpec s( txt ); init( {&s} ); }

// Notifiers are detached first, so no callback reaches this object while it is taken down. The
// specs are clones owned here and are deleted with it.
uiGenInput::~uiGenInput()
{
    detachAllNotifiers();
    deepErase( specs_ );
}

// The pointers are needed only during this call, as each spec is cloned; callers may pass
// temporaries or locals. The label must exist before makeElements, which attaches the first
// element to it.
void uiGenInput::init( const std::vector<const DataInpSpec*>& specs )
{
    for ( const auto* s : specs ) specs_.add( s->clone() );
    if ( !label_.isEmpty() )
	labelobj_ = new uiLabel( this, label_ );
    makeElements();
}

// Lays all elements of all specs in one row and fills two parallel tables: elemspec_ gives the
// spec of a flat index, elemsub_ the element inside that spec. An interval with step followed by a
// string gives elemspec_ 0,0,0,1 and elemsub_ 0,1,2,0.
void uiGenInput::makeElements()
{
    elems_.erase();
    elemspec_.clear();
    elemsub_.clear();
    // The first element goes to the right of the check box if there is one, else of the label;
    // with neither it is left unattached.
    uiBaseObject* prev = checkbox_ ? (uiBaseObject*)checkbox_
				   : (uiBaseObject*)labelobj_;
    for ( int is=0; is<specs_.size(); is++ )
    {
	const DataInpSpec& sp = *specs_[is];
	for ( int ie=0; ie<sp.nElems(); ie++ )
	{
	    BufferString nm = sp.name( ie );
	    if ( nm.isEmpty() )
	    {
		nm = label_.getFullString();
		// The count of elements made so far, which is the flat index of this one because the
		// tables are extended at the end of the loop. A label "Range" on a two-element spec gives
		// "Range [0]" and "Range [1]"; a lone element is just "Range".
		const int nrall = int(elemspec_.size());
		if ( sp.nElems() > 1 || specs_.size() > 1 || nrall > 0 )
		    nm.add( " [" ).add( nrall ).add( "]" );
	    }
	    uiObject* el = nullptr;
	    if ( sp.type() == DataInpSpec::boolTp )
	    {
		auto* bf = new uiGenInputBoolFld( this, sp.trueText(),
			sp.falseText(), BufferString(sp.text(ie)) == "1", nm );
		mAttachCB( bf->valueChanged, uiGenInput::elemChg );
		el = bf;
	    }
	    else if ( sp.type() == DataInpSpec::stringListTp )
	    {
		auto* cb = new uiComboBox( this, sp.strings(), nm );
		int cur = 0;
		OD::parseNum( sp.text(ie), cur );
		// The initial value is set before the callback is attached, here and for the line edit, so
		// filling in the elements does not trigger valueChanged.
		cb->setCurrentItem( cur );
		mAttachCB( cb->selectionChanged, uiGenInput::elemChg );
		el = cb;
	    }
	    else
	    {
		auto* le = new uiLineEdit( this, nm );
		le->setText( sp.text(ie) );
		if ( sp.isNumber() )
		{
		    le->setPrefWidthInChar( 8 );
		    le->setMaxWidthInChar( 13 );
		}
		mAttachCB( le->valueChanged, uiGenInput::elemChg );
		mAttachCB( le->returnPressed, uiGenInput::retPressed );
		el = le;
	    }
	    if ( prev ) el->attach( rightOf, prev );
	    prev = el;
	    // These three additions must stay together: the index into elems_ is also used for
	    // elemspec_ and elemsub_.
	    elems_.add( el );
	    elemspec_.push_back( is );
	    elemsub_.push_back( ie );
	}
    }
}

// Takes the flat element index, not the position of the spec, so both ends of an interval lead to
// the same spec.
const DataInpSpec* uiGenInput::inputSpec( int idx ) const
{ return elems_.validIdx(idx) ? &specOf(idx) : nullptr; }

void uiGenInput::elemChg( CallBacker* )
{ valueChanged.trigger(); }

void uiGenInput::retPressed( CallBacker* )
{ updateRequested.trigger(); }

// Returns what the user sees: for a bool the true or false text, not the "1" or "0" kept in its
// spec. A bad index gives an empty text.
const char* uiGenInput::text( int idx ) const
{
    if ( !elems_.validIdx(idx) ) return "";
    const uiObject* el = elems_[idx];
    if ( auto* le = dynamic_cast<const uiLineEdit*>(el) ) return le->text();
    if ( auto* cb = dynamic_cast<const uiComboBox*>(el) ) return cb->text();
    if ( auto* bf = dynamic_cast<const uiGenInputBoolFld*>(el) )
	return bf->getBoolValue() ? bf->trueText().getFullString()
				  : bf->falseText().getFullString();
    return "";
}

// Only line edits can be undefined; a list or bool counts as always having a value. An index that
// does not exist is reported as undefined.
bool uiGenInput::isUndef( int idx ) const
{
    if ( !elems_.validIdx(idx) ) return true;
    if ( !dynamic_cast<const uiLineEdit*>(elems_[idx]) ) return false;
    return mIsUdf( getDValue(idx) );
}

int uiGenInput::getIntValue( int idx ) const
{
    if ( !elems_.validIdx(idx) ) return mUdf(int);
    const uiObject* el = elems_[idx];
    if ( auto* cb = dynamic_cast<const uiComboBox*>(el) ) return cb->currentItem();
    if ( auto* bf = dynamic_cast<const uiGenInputBoolFld*>(el) )
	return bf->getBoolValue() ? 1 : 0;
    // The static cast holds because makeElements creates just three kinds of widget and the other
    // two were handled above. A fourth kind needs its own branch here.
    return static_cast<const uiLineEdit*>(el)->getIntValue();
}

float uiGenInput::getFValue( int idx ) const
{
    const double v = getDValue( idx );
    // Tested before narrowing, so that an undefined double comes back as the undefined value of
    // float.
    return mIsUdf(v) ? mUdf(float) : float(v);
}

double uiGenInput::getDValue( int idx ) const
{
    if ( !elems_.validIdx(idx) ) return mUdf(double);
    const uiObject* el = elems_[idx];
    if ( auto* le = dynamic_cast<const uiLineEdit*>(el) ) return le->getDValue();
    // Lists give their item index and bools 0 or 1.
    return double( getIntValue(idx) );
}

bool uiGenInput::getBoolValue( int idx ) const
{
    if ( !elems_.validIdx(idx) ) return false;
    if ( auto* bf = dynamic_cast<const uiGenInputBoolFld*>(elems_[idx]) )
	return bf->getBoolValue();
    // Other widgets count as true for any defined value except 0, so a list is false on its first
    // item and true on its second.
    const int v = getIntValue( idx );
    return !mIsUdf(v) && v != 0;
}

// The ends are returned as entered, without sorting. With only one element, index 1 is invalid and
// the stop is undefined.
Interval<int> uiGenInput::getIInterval() const
{ return Interval<int>( getIntValue(0), getIntValue(1) ); }

StepInterval<int> uiGenInput::getIStepInterval() const
{
    // Without a third element the integer step is 1, whereas the float and double versions return
    // an undefined step.
    return StepInterval<int>( getIntValue(0), getIntValue(1),
			      nrElements() > 2 ? getIntValue(2) : 1 );
}

Interval<float> uiGenInput::getFInterval() const
{ return Interval<float>( getFValue(0), getFValue(1) ); }

StepInterval<float> uiGenInput::getFStepInterval() const
{
    return StepInterval<float>( getFValue(0), getFValue(1),
				nrElements() > 2 ? getFValue(2) : mUdf(float) );
}

Interval<double> uiGenInput::getDInterval() const
{ return Interval<double>( getDValue(0), getDValue(1) ); }

StepInterval<double> uiGenInput::getDStepInterval() const
{
    return StepInterval<double>( getDValue(0), getDValue(1),
				 nrElements() > 2 ? getDValue(2) : mUdf(double) );
}

// All numeric and bool setValue versions end here. Line edits of a numeric spec get limits and
// rounding from numberText, using the element's index within its spec: with integer limits 0 to
// 100, 150 is shown as 100. An undefined value empties a line edit, selects the first list item or
// sets a bool to false.
void uiGenInput::setNumber( double v, int idx )
{
    if ( !elems_.validIdx(idx) ) return;
    uiObject* el = elems_[idx];
    if ( auto* le = dynamic_cast<uiLineEdit*>(el) )
    {
	const DataInpSpec& sp = specOf( idx );
	le->setText( sp.isNumber() ? sp.numberText(v,elemsub_[idx]).buf()
		     : (mIsUdf(v) ? "" : OD::numText(v).c_str()) );
    }
    else if ( auto* cb = dynamic_cast<uiComboBox*>(el) )
	cb->setCurrentItem( mIsUdf(v) ? 0 : mNINT32(v) );
    else if ( auto* bf = dynamic_cast<uiGenInputBoolFld*>(el) )
	bf->setValue( !mIsUdf(v) && v != 0 );
}

// Undefined is translated before the cast, as the undefined int would otherwise become an ordinary
// double and be shown as a number.
void uiGenInput::setValue( int v, int idx )
{ setNumber( mIsUdf(v) ? mUdf(double) : double(v), idx ); }
void uiGenInput::setValue( float v, int idx )
{ setNumber( mIsUdf(v) ? mUdf(double) : double(v), idx ); }
void uiGenInput::setValue( double v, int idx )
{ setNumber( v, idx ); }
void uiGenInput::setValue( bool yn, int idx )
{ setNumber( yn ? 1. : 0., idx ); }

void uiGenInput::setValue( const Interval<int>& r )
{ setValue( r.start, 0 ); setValue( r.stop, 1 ); }
// On an input without a third element the step is dropped, because setNumber ignores an invalid
// index.
void uiGenInput::setValue( const StepInterval<int>& r )
{ setValue( r.start, 0 ); setValue( r.stop, 1 ); setValue( r.step, 2 ); }
void uiGenInput::setValue( const Interval<float>& r )
{ setValue( r.start, 0 ); setValue( r.stop, 1 ); }
void uiGenInput::setValue( const StepInterval<float>& r )
{ setValue( r.start, 0 ); setValue( r.stop, 1 ); setValue( r.step, 2 ); }
void uiGenInput::setValue( const Interval<double>& r )
{ setValue( r.start, 0 ); setValue( r.stop, 1 ); }
void uiGenInput::setValue( const StepInterval<double>& r )
{ setValue( r.start, 0 ); setValue( r.stop, 1 ); setValue( r.step, 2 ); }

// Line edits take the text as given: unlike setValue, this applies no limits or rounding.
void uiGenInput::setText( const char* t, int idx )
{
    if ( !elems_.validIdx(idx) ) return;
    uiObject* el = elems_[idx];
    if ( auto* le = dynamic_cast<uiLineEdit*>(el) ) le->setText( t );
    else if ( auto* cb = dynamic_cast<uiComboBox*>(el) ) cb->setCurrentItem( t );
    else if ( auto* bf = dynamic_cast<uiGenInputBoolFld*>(el) )
	bf->setValue( bf->trueText().text() == t );
}

// Lists and bools keep their choice, as they have no empty state here.
void uiGenInput::setEmpty()
{
    for ( auto* el : elems_ )
	if ( auto* le = dynamic_cast<uiLineEdit*>(el) ) le->setText( "" );
}

// idx is a flat index and negative means all elements. It is mapped to a spec and its element, and
// the limits go into the clone held here, not into the caller's spec. What is shown stays until
// the next setValue.
void uiGenInput::setLimits( const StepInterval<float>& r, int idx )
{
    for ( int i=0; i<nrElements(); i++ )
	if ( idx < 0 || i == idx )
	    specs_[elemspec_[i]]->setLimits(
		StepInterval<double>(r.start,r.stop,r.step), elemsub_[i] );
}

void uiGenInput::setLimits( const StepInterval<int>& r, int idx )
{
    for ( int i=0; i<nrElements(); i++ )
	if ( idx < 0 || i == idx )
	    specs_[elemspec_[i]]->setLimits(
		StepInterval<double>(r.start,r.stop,r.step), elemsub_[i] );
}

// Replaces the spec at specidx, a position among the specs and not a flat index. A different type
// or element count is ignored without notice, since the existing widgets and index tables would no
// longer fit.
void uiGenInput::newSpec( const DataInpSpec& sp, int specidx )
{
    if ( !specs_.validIdx(specidx) ) return;
    const DataInpSpec& old = *specs_[specidx];
    if ( old.type() != sp.type() || old.nElems() != sp.nElems() )
	return;	// same kind only: the elements stay
    delete specs_.replace( specidx, sp.clone() );
    for ( int i=0; i<nrElements(); i++ )
	if ( elemspec_[i] == specidx )
	{
	    if ( auto* cb = dynamic_cast<uiComboBox*>(elems_[i]) )
	    {
		cb->setEmpty();
		cb->addItems( sp.strings() );
	    }
	    setText( sp.text(elemsub_[i]), i );
	}
}

// Updates label and check box both, as either may be the one on display. With neither present the
// text is still kept, and a check box made later uses it.
void uiGenInput::setTitleText( const uiString& t )
{
    label_ = t;
    if ( labelobj_ ) labelobj_->setText( t );
    if ( checkbox_ ) checkbox_->setText( t );
}

void uiGenInput::displayField( bool yn, int elemidx )
{
    if ( elemidx < 0 )
    {
	for ( auto* el : elems_ ) el->display( yn );
	if ( labelobj_ ) labelobj_->display( yn );
	if ( checkbox_ ) checkbox_->display( yn );
	return;
    }
    if ( elems_.validIdx(elemidx) ) elems_[elemidx]->display( yn );
}

// A negative index addresses the group as a whole, any other a single element. Element settings
// last only until updateSensitivity next runs, which overwrites them all.
void uiGenInput::setSensitive( bool yn, int elemidx )
{
    if ( elemidx < 0 ) { uiBaseObject::setSensitive( yn ); return; }
    if ( elems_.validIdx(elemidx) ) elems_[elemidx]->setSensitive( yn );
}

// Affects line edits only; lists and bools can still be changed.
void uiGenInput::setReadOnly( bool yn, int elemidx )
{
    for ( int i=0; i<nrElements(); i++ )
	if ( elemidx < 0 || i == elemidx )
	    if ( auto* le = dynamic_cast<uiLineEdit*>(elems_[i]) )
		le->setReadOnly( yn );
}

void uiGenInput::setWithCheck( bool yn )
{
    if ( yn == bool(checkbox_) ) return;
    if ( yn )
    {
	checkbox_ = new uiCheckBox( this, label_ );
	checkbox_->setName( BufferString(label_.getFullString()," check") );
	// Takes over the state remembered while there was no check box. This comes before the callback
	// is attached, so it does not trigger checked.
	checkbox_->setChecked( checked_ );
	mAttachCB( checkbox_->activated, uiGenInput::checkChg );
	if ( labelobj_ ) labelobj_->display( false );
	if ( !elems_.isEmpty() )
	{
	    // The check box stands in the label's place.
	    auto& at = const_cast<std::vector<Attachment>&>(
				elems_[0]->attachments() );
	    // The first element still has its place relative to the label, which is now hidden; that
	    // must go before it is attached to the check box.
	    at.clear();
	    elems_[0]->attach( rightOf, checkbox_ );
	}
	// Moves the check box to the front of the children, ahead of the elements created before it.
	children_ -= checkbox_;
	children_.insertAt( checkbox_, 0 );
    }
    else
    {
	delete checkbox_;
	checkbox_ = nullptr;
	if ( labelobj_ ) labelobj_->display( true );
    }
    // Needed in both cases: a new unchecked box must disable the elements, and removing the box
    // must enable them again.
    updateSensitivity();
}

// Without a check box the state is only remembered, for isChecked and for a later setWithCheck.
void uiGenInput::setChecked( bool yn )
{
    if ( checkbox_ ) checkbox_->setChecked( yn );
    else checked_ = yn;
}

bool uiGenInput::isChecked() const
{ return checkbox_ ? checkbox_->isChecked() : checked_; }

// The check box has priority because the label is hidden while it exists. The result is null when
// the input has neither.
uiBaseObject* uiGenInput::alignLabel() const
{
    if ( checkbox_ ) return checkbox_;
    return labelobj_;
}

// The remembered state and the elements are brought up to date before checked is triggered, so
// listeners find both already matching the box.
void uiGenInput::checkChg( CallBacker* )
{
    checked_ = checkbox_->isChecked();
    updateSensitivity();
    checked.trigger();
}

// Elements are enabled when there is no check box or when it is checked.
void uiGenInput::updateSensitivity()
{
    const bool yn = !checkbox_ || checkbox_->isChecked();
    for ( auto* el : elems_ ) el->setSensitive( yn );
}
