/*
 * Paints 2D data packs with QPainter and builds the viewer, its control and its window around
 * that. setPack stores a counted reference, sets the display switches and calls packChanged(),
 * which in uiFlatViewer leads to viewChanged(); syncView then schedules a repaint. The canvas
 * holds no data of its own: it reads appearance and packs from the viewer at each paint, so the
 * viewer must outlive it. Colours go down first, wiggles over them, then frame and annotation.
 */
#include "uiflatviewer.h"
#include "uibutton.h"
#include "uigroup.h"
#include "uiqtutil.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

FlatView::Viewer::~Viewer()
{ removePacks(); }

// One pack may sit in both slots; each slot took its own reference, so each is released by itself.
void FlatView::Viewer::removePacks()
{
    if ( vdpack_ ) vdpack_->unRef();
    if ( wvapack_ ) wvapack_->unRef();
    vdpack_ = wvapack_ = nullptr;
}

void FlatView::Viewer::setPack( int dest, FlatDataPack* p, bool )
{
    if ( p ) p->ref();
    auto replace = [p]( FlatDataPack*& slot )
    {
	// Referenced before the old one is released, so setting the pack already in the slot can't
	// drop its last reference.
	if ( p ) p->ref();
	if ( slot ) slot->unRef();
	slot = p;
    };
    if ( dest == VD || dest == Both )
    { replace( vdpack_ ); app_.ddpars_.vd_.show_ = p; }
    if ( dest == WVA || dest == Both )
    { replace( wvapack_ ); app_.ddpars_.wva_.show_ = p; }
    // Wiggles set beside an existing density pack bring that pack back into display; without one,
    // density goes off.
    if ( dest == WVA && p ) app_.ddpars_.vd_.show_ = vdpack_;
    if ( p ) p->unRef();
    lastdest_ = dest;
    packChanged();
}


namespace
{
// Draws the packs of a viewer.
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
	const int ml = 60, mr = 15, mt = 30, mb = 15;
	const QRect area( ml, mt, width()-ml-mr, height()-mt-mb );
	// Too small for a plot, so just the background shows: a widget 80 wide leaves 80-60-15 = 5.
	if ( area.width() < 10 || area.height() < 10 ) return;
	const FlatDataPack* vd = app.ddpars_.vd_.show_ ? v_.getPack(false) : nullptr;
	const FlatDataPack* wva = app.ddpars_.wva_.show_ ? v_.getPack(true) : nullptr;
	// The density pack sets the axes when both are shown.
	const FlatDataPack* ref = vd ? vd : wva;
	if ( !ref ) return;
	const Array2D<float>& refarr = ref->data();
	const int n1 = refarr.info().getSize(0), n2 = refarr.info().getSize(1);
	if ( n1 < 1 || n2 < 1 ) return;

	if ( vd ) drawVD( pt, area, vd->data() );
	if ( wva ) drawWVA( pt, area, wva->data(), fg );
	pt.setPen( fg );
	pt.drawRect( area.adjusted(0,0,-1,-1) );
	drawAnnot( pt, area, *ref, n1, n2, fg );
    }

    static void range( const Array2D<float>& a, float& mn, float& mx )
    {
	// The start values are inverted so that valid samples pull both ends in. If there was none, mn
	// > mx still holds and 0 to 1 is used.
	mn = 1e30f; mx = -1e30f;
	const int n1 = a.info().getSize(0), n2 = a.info().getSize(1);
	for ( int i=0; i<n1; i++ ) for ( int j=0; j<n2; j++ )
	{
	    const float v = a.get( i, j );
	    if ( mIsUdf(v) || std::isnan(v) ) continue;
	    mn = std::min( mn, v ); mx = std::max( mx, v );
	}
	if ( mn > mx ) { mn = 0; mx = 1; }
	// A constant pack would make drawVD divide by zero. With 5 throughout, the range becomes 4 to
	// 6 and f is 0.5, which is white.
	if ( mn == mx ) { mn -= 1; mx += 1; }
    }

    // x1 runs across, x2 down (Z).
    void drawVD( QPainter& pt, const QRect& area, const Array2D<float>& a )
    {
	const int n1 = a.info().getSize(0), n2 = a.info().getSize(1);
	float mn, mx; range( a, mn, mx );
	QImage img( n1, n2, QImage::Format_RGB32 );
	for ( int i=0; i<n1; i++ ) for ( int j=0; j<n2; j++ )
	{
	    const float v = a.get( i, j );
	    if ( mIsUdf(v) || std::isnan(v) )
	    { img.setPixel( i, j, qRgb(255,255,255) ); continue; }
	    const float f = (v - mn) / (mx - mn);
	    // Blue - white - red.
	    int r, g, b;
	    // 510 brings the rising channels to 255 at f = 0.5, where both halves meet in white. f =
	    // 0.25 gives r = g = 127 with b = 255; f = 1 gives pure red.
	    if ( f < 0.5f )
	    { r = g = int( 510*f ); b = 255; }
	    else
	    { r = 255; g = b = int( 510*(1-f) ); }
	    img.setPixel( i, j, qRgb(r,g,b) );
	}
	// The image has one pixel per sample; Qt stretches it to the area.
	pt.drawImage( area, img );
    }

    void drawWVA( QPainter& pt, const QRect& area, const Array2D<float>& a,
		  const QColor& fg )
    {
	const int n1 = a.info().getSize(0), n2 = a.info().getSize(1);
	float mn, mx; range( a, mn, mx );
	const float amax = std::max( std::fabs(mn), std::fabs(mx) );
	const double dx = double(area.width()) / n1;
	const double dy = n2 > 1 ? double(area.height()) / (n2-1) : 0;
	const float ov = v_.appearance().ddpars_.wva_.overlap_;
	for ( int i=0; i<n1; i++ )
	{
	    const double x0 = area.left() + (i+0.5)*dx;
	    QPainterPath line, fill;
	    fill.moveTo( x0, area.top() );
	    for ( int j=0; j<n2; j++ )
	    {
		float v = a.get( i, j );
		if ( mIsUdf(v) || std::isnan(v) ) v = 0;
		// At overlap 1 the largest amplitude swings half a trace: 400 pixels for 10 traces give dx
		// = 40 and at most 20 to either side. The test on amax keeps an all-zero pack from
		// dividing by zero.
		const double x = x0 + 0.5 * dx * ov * v / (amax > 0 ? amax : 1);
		const double y = area.top() + j*dy;
		if ( j == 0 ) line.moveTo( x, y ); else line.lineTo( x, y );
		// Held at the centre line for negative values, so just the positive side is filled.
		fill.lineTo( std::max(x,x0), y );
	    }
	    fill.lineTo( x0, area.top() + (n2-1)*dy );
	    fill.closeSubpath();
	    pt.fillPath( fill, fg );
	    pt.setPen( QPen(fg,1) );
	    pt.drawPath( line );
	}
    }

    void drawAnnot( QPainter& pt, const QRect& area, const FlatDataPack& dp,
		    int n1, int n2, const QColor& fg )
    {
	const FlatView::Annotation& an = v_.appearance().annot_;
	pt.setPen( fg );
	QFont f = pt.font(); f.setPointSize( 8 ); pt.setFont( f );
	auto samp = [&]( bool x1 )
	{
	    const FlatView::AxisAnnot& ax = x1 ? an.x1_ : an.x2_;
	    // Start and step both have to be defined; otherwise the pack's own range is used.
	    return mIsUdf(ax.sampling_.start) || mIsUdf(ax.sampling_.step)
		 ? dp.posData().range( x1 ) : ax.sampling_;
	};
	if ( an.x1_.showannot_ )
	{
	    const StepInterval<double> s = samp( true );
	    // For 100 traces 100/8 = 12, so labels come at 0, 12 and on to 96. Below 8 traces the
	    // division gives 0, which would loop forever, so 1 is the least.
	    const int every = std::max( 1, n1/8 );
	    for ( int i=0; i<n1; i+=every )
	    {
		const double v = s.start + i*s.step;
		// Centre of the trace's column, matching x0 in drawWVA.
		const int x = area.left() + int( (i+0.5)*area.width()/n1 );
		pt.drawLine( x, area.top()-4, x, area.top() );
		const QString t = an.x1_.annotinint_ ? QString::number(mNINT32(v))
						      : QString::number(v,'g',4);
		pt.drawText( x-20, area.top()-16, 40, 12, Qt::AlignCenter, t );
	    }
	    pt.drawText( area.left(), 0, area.width(), 14, Qt::AlignCenter,
			 uiQt::toQ(an.x1_.name_) );
	}
	if ( an.x2_.showannot_ )
	{
	    const StepInterval<double> s = samp( false );
	    const int every = std::max( 1, n2/10 );
	    for ( int j=0; j<n2; j+=every )
	    {
		const double v = s.start + j*s.step;
		// The first sample sits at the top edge and the last at the bottom; a single sample would
		// divide by zero.
		const int y = area.top() + (n2>1 ? j*area.height()/(n2-1) : 0);
		pt.drawLine( area.left()-4, y, area.left(), y );
		pt.drawText( 0, y-6, area.left()-6, 12,
			     Qt::AlignRight|Qt::AlignVCenter,
			     QString::number(v,'g',5) );
	    }
	    pt.save();
	    pt.translate( 10, area.center().y() );
	    pt.rotate( -90 );
	    pt.drawText( -60, -10, 120, 14, Qt::AlignCenter,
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

void uiFlatViewer::syncView()
{
    view_->setMinimumSize( initsz_.width(), initsz_.height() );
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
	if ( i ) v->attach( rightOf, vwrs_.last() );
	vwrs_.add( v );
    }
}

void uiFlatViewMainWin::addControl( uiFlatViewControl* c )
{ ctrl_ = c; }
