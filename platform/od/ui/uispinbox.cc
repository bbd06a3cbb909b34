/*
 * A spin box whose logical value lives in value_, with the Qt widget as a mere view of it.
 * Setters, steps and typed input all go through setNewValue(), which rounds, clamps and possibly
 * snaps the value, then updates the view and notifies. Changes of limits, step or decimals pass
 * the current value through the same path, so they can change it and fire valueChanged as well.
 */
#include "uispinbox.h"
#include "uiqtutil.h"
#include "uigroup.h"
#include <QDoubleSpinBox>
#include <cmath>

uiSpinBox::uiSpinBox( uiParent* p, int nrdec, const char* nm )
    : uiObject(p,nm)
    , valueChanged(this), valueChanging(this)
    , nrdec_(nrdec < 0 ? 0 : nrdec)
{}

double uiSpinBox::rounded( double v ) const
{
    // Undefined values pass unchanged, as scaling and rounding could turn them into ordinary
    // numbers.
    if ( mIsUdf(v) || std::isnan(v) ) return v;
    const double f = std::pow( 10., nrdec_ );
    const double s = v * f;
    // Halves go away from zero: with 0 decimals 2.5 becomes 3 and -2.5 becomes -3.
    return (s < 0 ? std::ceil(s-0.5) : std::floor(s+0.5)) / f;
}

double uiSpinBox::acceptedValue( double v ) const
{
    // Returning the current value makes setNewValue() ignore undefined input.
    if ( std::isnan(v) || mIsUdf(v) ) return value_;
    v = rounded( v );
    if ( v < min_ ) v = min_;
    if ( v > max_ ) v = max_;
    if ( snap_ && step_ > 0 )
    {
	// Snaps to the nearest step counted from the minimum. With range 0 to 10 and step 4, a value
	// of 10 gives k=3 and 12, which is past the maximum, so one step less is taken: 8.
	const double k = std::floor( (v - min_) / step_ + 0.5 );
	double sv = rounded( min_ + k * step_ );
	if ( sv > max_ + 1e-12 ) sv = rounded( min_ + (k-1) * step_ );
	v = sv < min_ ? min_ : sv;
    }
    return v;
}

void uiSpinBox::setNewValue( double v )
{
    const double nv = acceptedValue( v );
    // Setting an equal value neither touches the view nor notifies, which also ends loops between
    // linked fields.
    if ( nv == value_ ) return;
    value_ = nv;
    viewChanged();
    valueChanged.trigger();
}

// Undefined is tested as an int here, because after conversion to double it would look like a
// normal number.
void uiSpinBox::setValue( int v )
{ if ( !mIsUdf(v) ) setNewValue( double(v) ); }
void uiSpinBox::setValue( float v )
{ if ( !mIsUdf(v) ) setNewValue( double(v) ); }
void uiSpinBox::setValue( double v )
{ setNewValue( v ); }

int uiSpinBox::getIntValue() const
{ return mNINT32( value_ ); }

void uiSpinBox::setMinValue( double v )
{
    if ( mIsUdf(v) ) return;
    min_ = rounded( v );
    // A minimum above the maximum pulls the maximum along, so the range is never inverted.
    if ( max_ < min_ ) max_ = min_;
    viewChanged();
    // Applies the new limit to the current value: with a new minimum of 5, a value of 3 becomes 5
    // and listeners are told.
    setNewValue( value_ );
}

void uiSpinBox::setMaxValue( double v )
{
    if ( mIsUdf(v) ) return;
    max_ = rounded( v );
    if ( min_ > max_ ) min_ = max_;
    viewChanged();
    setNewValue( value_ );
}

void uiSpinBox::setStep( double st, bool snap )
{
    // A zero, negative or undefined step falls back to 1.
    step_ = st > 0 && !mIsUdf(st) ? st : 1;
    snap_ = snap;
    viewChanged();
    setNewValue( value_ );
}

void uiSpinBox::setInterval( const StepInterval<double>& r )
{
    StepInterval<double> iv( r );
    // Reversed ranges are accepted: 10 to 0 with step -2 ends up as 0 to 10 with step 2.
    iv.sort();
    min_ = rounded( iv.start );
    max_ = rounded( iv.stop );
    if ( max_ < min_ ) max_ = min_;
    if ( iv.step < 0 ) iv.step = -iv.step;
    step_ = iv.step > 0 && !mIsUdf(iv.step) ? iv.step : 1;
    viewChanged();
    setNewValue( value_ );
}

void uiSpinBox::setInterval( const StepInterval<int>& r )
{
    setInterval( StepInterval<double>(r.start,r.stop,
		 mIsUdf(r.step) ? 1. : double(r.step)) );
}

void uiSpinBox::setInterval( const StepInterval<float>& r )
{
    setInterval( StepInterval<double>(r.start,r.stop,
		 mIsUdf(r.step) ? 1. : double(r.step)) );
}

void uiSpinBox::setNrDecimals( int n )
{
    nrdec_ = n < 0 ? 0 : n;
    // The limits are rounded along, so that clamping cannot bring back extra decimals.
    min_ = rounded( min_ );
    max_ = rounded( max_ );
    viewChanged();
    setNewValue( value_ );
}

void uiSpinBox::stepBy( int n )
{
    if ( !isSensitiveInTree() ) return;
    // Without snapping, a step past a limit ends on it: 9 plus 2 with maximum 10 gives 10.
    setNewValue( value_ + n * step_ );
}

QWidget* uiSpinBox::createView( QWidget* pv )
{
    auto* sb = new QDoubleSpinBox( pv );
    QObject::connect( sb, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
		      [this](double v)
    {
	if ( fromView() ) return;
	{
	    // Its scope must end before updateView() below, which writes the accepted value back to
	    // the widget.
	    ViewEdit ve( *this );
	    setNewValue( v );
	}
	// The box may have rounded, clamped or snapped the value.
	if ( v != value_ ) updateView();
    } );
    return sb;
}

void uiSpinBox::syncView()
{
    auto* sb = static_cast<QDoubleSpinBox*>( view_ );
    // Decimals go first and the value after the range, because Qt rounds and clamps with the
    // settings in force at that moment.
    sb->setDecimals( nrdec_ );
    const double lim = 1e12;
    // Only the widget's range is cut to this limit; min_ and max_ keep their values.
    sb->setRange( min_ < -lim ? -lim : min_, max_ > lim ? lim : max_ );
    sb->setSingleStep( step_ );
    sb->setValue( value_ );
    sb->setPrefix( uiQt::toQ(prefix_) );
    sb->setSuffix( uiQt::toQ(suffix_) );
    // Qt shows this text, if not empty, in place of the number when the value is at the minimum.
    sb->setSpecialValueText( uiQt::toQ(specialtxt_) );
    // The view's value comes from the logical one; correct a stray rounding.
    if ( sb->value() != value_ && sb->value() == rounded(sb->value()) )
	sb->setValue( value_ );
}


uiLabeledSpinBox::uiLabeledSpinBox( uiParent* p, const uiString& lbl,
				    int nrdec, const char* nm )
    : uiGroup(p,nm && *nm ? nm : lbl.getFullString())
{
    lbl_ = new uiLabel( this, lbl );
    // Without a name the label text names both the group and the box.
    sb_ = new uiSpinBox( this, nrdec, nm && *nm ? nm : lbl.getFullString() );
    sb_->attach( rightOf, lbl_ );
    setHAlignObj( sb_ );
}
