/*
 * Shows one data pack as a colour image and one as wiggle traces, with axes and a colour bar. The
 * geometry is worked out apart from the painting: layout() turns a size into boxes and tick
 * positions, and wiggles() turns that layout into polylines. FlatCanvas calls both at each paint
 * and draws what they return, so the geometry can also be asked for while no view exists. Which
 * packs take part is decided in one place, shownPack(), from the show flags that setPack() keeps
 * up to date.
 */
#include "uiflatviewer.h"
#include "uibutton.h"
#include "uigroup.h"
#include "uiqtutil.h"
#include "survinfo.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

FlatView::Viewer::~Viewer()
{ removePacks(); }

void FlatView::Viewer::removePacks()
{
    // The two slots hold a reference each, even when both point to the same pack.
    if ( vdpack_ ) vdpack_->unRef();
    if ( wvapack_ ) wvapack_->unRef();
    vdpack_ = wvapack_ = nullptr;
}

void FlatView::Viewer::setPack( int dest, FlatDataPack* p, bool )
{
    // Keeps the pack alive until the slots are filled; the unRef() near the end gives this
    // reference back.
    if ( p ) p->ref();
    auto replace = [p]( FlatDataPack*& slot )
    {
	// Taken before the old pack is let go, so that setting the pack a slot already holds does not
	// delete it in between.
	if ( p ) p->ref();
	if ( slot ) slot->unRef();
	slot = p;
    };
    // A null pack empties the slot and clears its show flag in one go.
    if ( dest == VD || dest == Both )
    { replace( vdpack_ ); app_.ddpars_.vd_.show_ = p; }
    if ( dest == WVA || dest == Both )
    { replace( wvapack_ ); app_.ddpars_.wva_.show_ = p; }
    // A pack given for the wiggles alone also switches the colour image back on if there is a pack
    // for it, and off if there is none.
    if ( dest == WVA && p ) app_.ddpars_.vd_.show_ = vdpack_;
    if ( p ) p->unRef();
    lastdest_ = dest;
    packChanged();
}


void FlatView::Appearance::setGeoDefaults( bool isvert )
{
    geodefaults_ = isvert;
    annot_.x2_.reversed_ = isvert;
    // Turning the defaults off resets the reversed flag but leaves the axis name and factor as
    // they were last set.
    if ( !isvert ) return;
    annot_.x2_.name_ = zAxisName( SI().zDomain() );
    annot_.x2_.factor_ = SI().zDomain().userFactor();
}


BufferString FlatView::zAxisName( const ZDomain::Def& zd )
{
    return BufferString( zd.isTime() ? "Time " : "Depth ", zd.unitStr(true) );
}


namespace
{
// Multiples of step between the two values.
int nrMultiples( double lo, double hi, double step )
{
    // Lets a limit that lies on a multiple count as inside in spite of rounding.
    const double eps = 1e-9 * step;
    // From 0.3 to 1.1 with step 0.5: floor(2.2) - ceil(0.6) + 1 = 2, for 0.5 and 1. From 0.6 to
    // 0.9 it gives 0, as no multiple lies between.
    return int( std::floor((hi+eps)/step) - std::ceil((lo-eps)/step) ) + 1;
}
}

double FlatView::roundAnnotStep( double start, double stop, int maxnr,
				 bool intonly )
{
    const double lo = std::min( start, stop ), hi = std::max( start, stop );
    if ( maxnr < 1 ) maxnr = 1;
    const double width = hi - lo;
    // The negated test also catches NaN. A range without width has no scale to derive a step from.
    if ( !(width > 0) || !std::isfinite(width) )
	return 1;
    // From one decade below width/maxnr up: the first that fits.
    double decade = std::pow( 10., std::floor(std::log10(width/maxnr)) - 1 );
    // For 0 to 730 and at most 10 values, width/maxnr is 73 and the search starts at decade 1.
    // Step 50 would give 15 values, 100 gives 8, so 100 is returned. The steps rise, hence the
    // first that fits is the finest.
    for ( int idx=0; idx<12; idx++, decade*=10 )
	for ( const double mant : { 1., 2., 5. } )
	{
	    const double step = mant * decade;
	    // From 1 up the candidates 1, 2, 5, 10 and so on are whole numbers, so skipping the
	    // smaller ones is enough.
	    if ( intonly && step < 1 ) continue;
	    if ( nrMultiples(lo,hi,step) <= maxnr )
		return step;
	}
    return decade;
}


TypeSet<double> FlatView::roundAnnotValues( double start, double stop,
					    int maxnr, bool intonly )
{
    TypeSet<double> vals;
    if ( mIsUdf(start) || mIsUdf(stop) || !std::isfinite(start)
      || !std::isfinite(stop) )
	return vals;
    // Reversed limits are accepted; the values come out in rising order either way.
    const double lo = std::min( start, stop ), hi = std::max( start, stop );
    const double step = roundAnnotStep( lo, hi, maxnr, intonly );
    const double eps = 1e-9 * step;
    const double first = std::ceil( (lo-eps)/step );
    // Can be 0: equal limits of 2.5 get step 1 and no value, equal limits of 3 get the single
    // value 3.
    const int nr = nrMultiples( lo, hi, step );
    for ( int idx=0; idx<nr; idx++ )
    {
	// Whole multiples, without the rounding noise of repeated sums.
	double v = (first+idx) * step;
	if ( std::fabs(v) < eps ) v = 0;
	vals.add( v );
    }
    return vals;
}


namespace
{
// These margins must fit what drawAnnot() puts in them. Of the 34 pixels on top, the axis name
// takes 2 to 16, the numbers 16 to 29 and the tick marks 30 to 34. On the left the turned name
// lies around 9, the numbers from 18 to 58 and the marks from 60 to 64.
const int cMarginLeft = 64, cMarginTop = 34, cMarginRight = 15;
const int cMarginBottom = 15;
const int cColBarGap = 10, cColBarWidth = 16, cColBarLabels = 52;
// Pixels to reserve for each label; layout() divides the axis length by them to get the highest
// number of ticks.
const int cX1LabelDist = 36, cX2LabelDist = 40;
// Of the half distance between traces, what a wiggle may fill.
const double cWiggleFill = 0.9;

void dataRange( const Array2D<float>& a, float& mn, float& mx )
{
    // Starts inside out, so that a pack without a single defined value can be recognised after the
    // loop.
    mn = 1e30f; mx = -1e30f;
    const int n1 = a.info().getSize(0), n2 = a.info().getSize(1);
    for ( int i=0; i<n1; i++ ) for ( int j=0; j<n2; j++ )
    {
	const float v = a.get( i, j );
	if ( mIsUdf(v) || std::isnan(v) ) continue;
	mn = std::min( mn, v ); mx = std::max( mx, v );
    }
    if ( mn > mx ) { mn = 0; mx = 1; }
    // Constant data of 5 gets the range 4 to 6. The ends thus differ, which drawVD() relies on
    // when it divides by the width.
    if ( mn == mx ) { mn -= 1; mx += 1; }
}

// Blue - white - red over [0, 1].
QRgb densityColour( float f )
{
    f = std::clamp( f, 0.f, 1.f );
    // 0 gives pure blue, 0.25 a light blue with c = 127, 0.5 white and 1 pure red. Both branches
    // reach 255 at the middle, so there is no jump.
    if ( f < 0.5f )
    { const int c = int( 510*f ); return qRgb( c, c, 255 ); }
    const int c = int( 510*(1-f) );
    return qRgb( 255, c, c );
}

const FlatDataPack* shownPack( const uiFlatViewer& v, bool wva )
{
    // Null when the display is switched off or has no pack, so callers need one test for both.
    const FlatView::DataDispPars& dd = v.appearance().ddpars_;
    return (wva ? dd.wva_.show_ : dd.vd_.show_) ? v.getPack(wva) : nullptr;
}

StepInterval<double> annotSampling( const FlatView::AxisAnnot& ax,
				    const FlatDataPack& dp, bool x1 )
{
    // The sampling set on the axis is used when both its start and step are defined; otherwise the
    // positions of the pack are.
    return mIsUdf(ax.sampling_.start) || mIsUdf(ax.sampling_.step)
	 ? dp.posData().range( x1 ) : ax.sampling_;
}

// Round values along one axis of n positions, placed at the pixel of
// position index i = pos0 + i*dist.
std::vector<FlatView::Layout::Tick> axisTicks( const FlatView::AxisAnnot& ax,
			const StepInterval<double>& s, int n, double pos0,
			double dist, int maxnr )
{
    std::vector<FlatView::Layout::Tick> ticks;
    const double f = ax.factor_ ? ax.factor_ : 1;
    // With one position or a zero step there is no distance to divide by, so the start value alone
    // is marked.
    if ( n < 2 || !s.step )
    {
	ticks.push_back( { s.start*f, pos0 } );
	return ticks;
    }
    // Rounding is done after the factor, so the numbers are round in the units shown and not in
    // those of the pack.
    const TypeSet<double> vals = FlatView::roundAnnotValues( s.start*f,
			(s.start+(n-1)*s.step)*f, maxnr, ax.annotinint_ );
    // With start 0, step 0.004, factor 1000, pos0 34 and dist 2, the value 100 goes back to 0.1,
    // which is index 25 and pixel 84. A negative step works too, as the difference and the step
    // then have the same sign.
    for ( int idx=0; idx<vals.size(); idx++ )
	ticks.push_back( { vals[idx], pos0 + (vals[idx]/f-s.start)/s.step*dist } );
    return ticks;
}
}


FlatView::Layout uiFlatViewer::layout( const uiSize& sz ) const
{
    FlatView::Layout lo;
    const FlatDataPack* vd = shownPack( *this, false );
    const FlatDataPack* wva = shownPack( *this, true );
    // With both displays on, the colour image sets the trace and sample distances and the ticks.
    const FlatDataPack* ref = vd ? vd : wva;
    const int mr = cMarginRight
		 + (vd ? cColBarGap + cColBarWidth + cColBarLabels : 0);
    // A size of 600 by 400 with a colour image leaves 600-64-93 = 443 by 400-34-15 = 351 pixels
    // for the data; the 93 are the right margin and the 78 of the colour bar.
    lo.data_ = { cMarginLeft, cMarginTop, sz.width()-cMarginLeft-mr,
		 sz.height()-cMarginTop-cMarginBottom };
    if ( vd )
    {
	lo.colbar_ = { lo.data_.right()+cColBarGap, lo.data_.y_, cColBarWidth,
		       lo.data_.h_ };
	dataRange( vd->data(), lo.colrange_.start, lo.colrange_.stop );
    }
    // A caller then still gets the boxes, but no ticks. The same limit of 10 pixels stops the
    // painting.
    if ( !ref || lo.data_.w_ < 10 || lo.data_.h_ < 10 )
	return lo;
    const int n1 = ref->data().info().getSize(0);
    const int n2 = ref->data().info().getSize(1);
    if ( n1 < 1 || n2 < 1 )
	return lo;
    // Traces are columns with their position in the middle, hence the division by n1 and the half
    // distance at the first tick. Samples run from the top edge to the bottom edge, which makes
    // n2-1 distances.
    lo.tracedist_ = double(lo.data_.w_) / n1;
    lo.sampledist_ = n2 > 1 ? double(lo.data_.h_) / (n2-1) : 0;
    const FlatView::Annotation& an = app_.annot_;
    if ( an.x1_.showannot_ )
	lo.x1ticks_ = axisTicks( an.x1_, annotSampling(an.x1_,*ref,true), n1,
				 lo.data_.x_ + 0.5*lo.tracedist_, lo.tracedist_,
				 std::max(2,lo.data_.w_/cX1LabelDist) );
    if ( an.x2_.showannot_ )
	lo.x2ticks_ = axisTicks( an.x2_, annotSampling(an.x2_,*ref,false), n2,
				 lo.data_.y_, lo.sampledist_,
				 std::max(2,lo.data_.h_/cX2LabelDist) );
    return lo;
}


std::vector<FlatView::WiggleLine> uiFlatViewer::wiggles(
					const FlatView::Layout& lo ) const
{
    std::vector<FlatView::WiggleLine> lines;
    const FlatDataPack* wva = shownPack( *this, true );
    if ( !wva || lo.data_.isEmpty() ) return lines;
    const Array2D<float>& a = wva->data();
    const int n1 = a.info().getSize(0), n2 = a.info().getSize(1);
    if ( n1 < 1 || n2 < 1 ) return lines;
    float mn, mx; dataRange( a, mn, mx );
    // Measured from zero and not from the middle of the range, so a zero sample lies on the base
    // line of its trace.
    const double amax = std::max( std::fabs(mn), std::fabs(mx) );
    // Taken from the wiggle pack itself, as the layout may have been made for a colour pack with
    // another number of traces.
    const double dx = double(lo.data_.w_) / n1;
    const double dy = n2 > 1 ? double(lo.data_.h_) / (n2-1) : 0;
    // The overlap scales the excursion; clipped so that no trace runs into
    // its neighbour.
    const double maxexc = 0.5 * dx * cWiggleFill;
    const double scale = app_.ddpars_.wva_.overlap_ * maxexc
		       / (amax > 0 ? amax : 1);
    lines.resize( n1 );
    for ( int i=0; i<n1; i++ )
    {
	FlatView::WiggleLine& wl = lines[i];
	wl.basex_ = lo.data_.x_ + (i+0.5)*dx;
	for ( int j=0; j<n2; j++ )
	{
	    float v = a.get( i, j );
	    // An undefined sample falls on the base line, which keeps one point per sample and the
	    // line unbroken.
	    if ( mIsUdf(v) || std::isnan(v) ) v = 0;
	    const double exc = std::clamp( scale*v, -maxexc, maxexc );
	    wl.pts_.add( Geom::Point2D<double>(wl.basex_+exc,
					       lo.data_.y_+j*dy) );
	}
    }
    return lines;
}


namespace
{
// Draws the packs of a viewer as its layout places them.
class FlatCanvas : public QWidget
{
public:
    FlatCanvas( uiFlatViewer& v, QWidget* p ) : QWidget(p), v_(v) {}
    QSize sizeHint() const override
    { return QSize( v_.initialSize().width(), v_.initialSize().height() ); }

protected:
    void paintEvent( QPaintEvent* ) override
    {
	QPainter pt( this );
	const FlatView::Appearance& app = v_.appearance();
	const QColor bg = app.darkbg_ ? QColor(30,30,30) : QColor(255,255,255);
	const QColor fg = app.darkbg_ ? QColor(230,230,230) : QColor(0,0,0);
	pt.fillRect( rect(), bg );
	// Computed from the current widget size at each paint, so a resize leaves nothing outdated.
	const FlatView::Layout lo = v_.layout( uiSize(width(),height()) );
	const QRect area( lo.data_.x_, lo.data_.y_, lo.data_.w_, lo.data_.h_ );
	if ( area.width() < 10 || area.height() < 10 ) return;
	const FlatDataPack* vd = shownPack( v_, false );
	const FlatDataPack* wva = shownPack( v_, true );
	if ( !vd && !wva ) return;
	QFont f = pt.font(); f.setPointSize( 8 ); pt.setFont( f );
	// The order matters: wiggles go over the image, and the frame and axes over both.
	if ( vd )
	{
	    drawVD( pt, area, vd->data(), lo.colrange_ );
	    drawColBar( pt, lo, fg );
	}
	if ( wva )
	    drawWVA( pt, area, v_.wiggles(lo), fg );
	pt.setPen( fg );
	// Qt draws the right and bottom lines of a rectangle one pixel outside its size, hence the -1.
	pt.drawRect( area.adjusted(0,0,-1,-1) );
	drawAnnot( pt, lo, fg );
    }

    // x1 runs across, x2 down (Z).
    static void drawVD( QPainter& pt, const QRect& area,
			const Array2D<float>& a, const Interval<float>& rg )
    {
	const int n1 = a.info().getSize(0), n2 = a.info().getSize(1);
	if ( n1 < 1 || n2 < 1 ) return;
	// One pixel per trace and sample; drawImage() stretches it over the data area.
	QImage img( n1, n2, QImage::Format_RGB32 );
	for ( int i=0; i<n1; i++ ) for ( int j=0; j<n2; j++ )
	{
	    const float v = a.get( i, j );
	    // Undefined values become white, the same colour as the middle of the range.
	    img.setPixel( i, j, mIsUdf(v) || std::isnan(v) ? qRgb(255,255,255)
		: densityColour((v-rg.start)/(rg.stop-rg.start)) );
	}
	pt.drawImage( area, img );
    }

    // The colours from the lowest value (bottom) to the highest (top).
    static void drawColBar( QPainter& pt, const FlatView::Layout& lo,
			    const QColor& fg )
    {
	const FlatView::Layout::Box& cb = lo.colbar_;
	if ( cb.isEmpty() ) return;
	for ( int y=0; y<cb.h_; y++ )
	{
	    // The top row gets 1 and the bottom row 0; a bar one pixel high would divide by zero and
	    // takes the top colour.
	    const float f = cb.h_ > 1 ? 1.f - float(y)/(cb.h_-1) : 1.f;
	    pt.setPen( QColor(densityColour(f)) );
	    pt.drawLine( cb.x_, cb.y_+y, cb.right()-1, cb.y_+y );
	}
	pt.setPen( fg );
	pt.drawRect( cb.x_, cb.y_, cb.w_-1, cb.h_-1 );
	const int lx = cb.right() + 4, lw = cColBarLabels - 4;
	pt.drawText( lx, cb.y_-2, lw, 14, Qt::AlignLeft|Qt::AlignTop,
		     QString::number(lo.colrange_.stop,'g',3) );
	pt.drawText( lx, cb.bottom()-12, lw, 14, Qt::AlignLeft|Qt::AlignBottom,
		     QString::number(lo.colrange_.start,'g',3) );
    }

    static void drawWVA( QPainter& pt, const QRect& area,
			 const std::vector<FlatView::WiggleLine>& lines,
			 const QColor& fg )
    {
	// Paired with the restore() below, so that the clipping and smoothing do not reach the frame
	// and axes painted next.
	pt.save();
	pt.setClipRect( area );
	pt.setRenderHint( QPainter::Antialiasing );
	for ( const auto& wl : lines )
	{
	    const int np = wl.pts_.size();
	    if ( np < 1 ) continue;
	    QPainterPath line, fill;
	    fill.moveTo( wl.basex_, wl.pts_[0].y );
	    for ( int j=0; j<np; j++ )
	    {
		const Geom::Point2D<double>& p = wl.pts_[j];
		if ( j == 0 ) line.moveTo( p.x, p.y ); else line.lineTo( p.x, p.y );
		// Points left of the base line are moved onto it, so the filled area covers positive
		// excursions only. With base 100, points at 96 and 105 enter the fill as 100 and 105,
		// while the line keeps 96.
		fill.lineTo( std::max(p.x,wl.basex_), p.y );
	    }
	    fill.lineTo( wl.basex_, wl.pts_[np-1].y );
	    fill.closeSubpath();
	    pt.fillPath( fill, fg );
	    pt.setPen( QPen(fg,1) );
	    pt.drawPath( line );
	}
	pt.restore();
    }

    static QString tickText( double v )
    { return QString::number( v, 'g', 6 ); }

    void drawAnnot( QPainter& pt, const FlatView::Layout& lo, const QColor& fg )
    {
	const FlatView::Annotation& an = v_.appearance().annot_;
	const FlatView::Layout::Box& a = lo.data_;
	pt.setPen( fg );
	if ( an.x1_.showannot_ )
	{
	    for ( const auto& t : lo.x1ticks_ )
	    {
		const int x = int( std::lround(t.pos_) );
		pt.drawLine( x, a.y_-4, x, a.y_ );
		pt.drawText( x-24, a.y_-18, 48, 13, Qt::AlignCenter,
			     tickText(t.value_) );
	    }
	    pt.drawText( a.x_, 2, a.w_, 14, Qt::AlignCenter,
			 uiQt::toQ(an.x1_.name_) );
	}
	if ( an.x2_.showannot_ )
	{
	    for ( const auto& t : lo.x2ticks_ )
	    {
		const int y = int( std::lround(t.pos_) );
		pt.drawLine( a.x_-4, y, a.x_, y );
		pt.drawText( 18, y-7, a.x_-24, 14,
			     Qt::AlignRight|Qt::AlignVCenter,
			     tickText(t.value_) );
	    }
	    pt.save();
	    // After the turn the origin is the middle of the left side and x runs up the axis. A box
	    // from -h/2 with width h therefore centres the name along the data area.
	    pt.translate( 9, a.y_ + a.h_/2 );
	    pt.rotate( -90 );
	    pt.drawText( -a.h_/2, -7, a.h_, 14, Qt::AlignCenter,
			 uiQt::toQ(an.x2_.name_) );
	    pt.restore();
	}
    }

    uiFlatViewer& v_;
};
}


uiFlatViewer::uiFlatViewer( uiParent* p )
    : uiObject(p,"Flat Viewer")
{}

QWidget* uiFlatViewer::createView( QWidget* pv )
{ return new FlatCanvas( *this, pv ); }

uiSize uiFlatViewer::canvasSize() const
{
    // Before there is a view the initial size stands in, so a layout can be made without Qt.
    return view_ ? uiSize( view_->width(), view_->height() ) : initsz_;
}

void uiFlatViewer::syncView()
{
    view_->setMinimumSize( initsz_.width(), initsz_.height() );
    // Asks Qt for a repaint later; several changes in a row can end in one paint.
    view_->update();
}


uiFlatViewControl::uiFlatViewControl( uiFlatViewer& v )
    : uiGroup(v.parent(),"Flat View Control")
    , vwr_(v)
{}

uiFlatViewStdControl::uiFlatViewStdControl( uiFlatViewer& v, const Setup& )
    : uiFlatViewControl(v)
{
    auto* zin = new uiToolButton( this, "zoomforward", uiString("Zoom in"),
				  mCB(this,uiFlatViewStdControl,zoomInCB) );
    auto* zout = new uiToolButton( this, "zoombackward", uiString("Zoom out"),
				   mCB(this,uiFlatViewStdControl,zoomOutCB) );
    zout->attach( rightOf, zin );
    // The base constructor made this group a sibling of the viewer. The grid layout needs that, as
    // it looks up attach rules among the children of one parent that are already placed.
    attach( ensureBelow, &v );
}

void uiFlatViewStdControl::zoomInCB( CallBacker* )	{ zoom_++; }
void uiFlatViewStdControl::zoomOutCB( CallBacker* )	{ if ( zoom_ > 0 ) zoom_--; }


uiFlatViewMainWin::uiFlatViewMainWin( uiParent* p, const Setup& su )
    : uiMainWin(p,uiMainWin::Setup(su.wintitle_).withmenubar(false)
			.deleteonclose(su.delonclose_).nrstatusflds(0))
{
    for ( int i=0; i<su.nrviewers_; i++ )
    {
	auto* v = new uiFlatViewer( this );
	// Refers to the viewer before this one, so it has to run before add(). The viewers end up side
	// by side in one row.
	if ( i ) v->attach( rightOf, vwrs_.last() );
	vwrs_.add( v );
    }
}

void uiFlatViewMainWin::addControl( uiFlatViewControl* c )
{ ctrl_ = c; }
