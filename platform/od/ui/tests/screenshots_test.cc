// PNGs of the main window and of dialogs made of every kind of field, for
// looking at; the checks are that they render and show the data.
#include "uitesthelp.h"
#include "flatviewtesthelp.h"
#include "uiaction.h"
#include "uibutton.h"
#include "uicolorinput.h"
#include "uicompoundparsel.h"
#include "uifileinput.h"
#include "uiflatviewer.h"
#include "uigeninput.h"
#include "uigroup.h"
#include "uilistbox.h"
#include "uiodmain.h"
#include "uipossubsel.h"
#include "uiscreenshots.h"
#include "uispinbox.h"
#include "uitable.h"
#include "file.h"
#include "filepath.h"
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <cmath>

namespace
{
// Takes a name without extension and makes sure the folder exists before a grab writes to it. For
// example, "dialog_fields" becomes dialog_fields.png in ORV_SCREENSHOT_DIR.
BufferString shotFile( const char* nm )
{
    const BufferString dir( ORV_SCREENSHOT_DIR );
    File::createDir( dir );
    return FilePath( dir.buf(), BufferString(nm,".png").buf() ).fullPath();
}

// Each field is attached below the one before it, which gives a single column. The fields are
// children of the dialog and are freed with it, so only the filter, which is not a child, is kept
// as a member.
class FieldsDlg : public uiDialog
{
public:
    FieldsDlg()
	: uiDialog(nullptr,uiDialog::Setup(uiString("Field kinds"),
		   uiString("Every kind of input field"),HelpKey("dax","grad")))
    {
	IntInpIntervalSpec inl( true );
	inl.setName( "Inl Start", 0 ).setName( "Inl Stop", 1 ).setName( "Inl step", 2 );
	auto* rg = new uiGenInput( this, uiString("Inline range"), inl );
	// The stop lies on the step grid: 101 + 13*4 = 153.
	rg->setValue( StepInterval<int>(101,153,4) );
	auto* stat = new uiGenInput( this, uiString("Output statistic"),
	    StringListInpSpec(BufferStringSet({"Average","Median","Trimmed Mean"})) );
	stat->attach( alignedBelow, rg );
	auto* yn = new uiGenInput( this, uiString("Input"), BoolInpSpec(true,
		uiString("Seismic Traces"),uiString("Horizon Interpretation")) );
	yn->attach( alignedBelow, stat );
	auto* trim = new uiGenInput( this, uiString("Trim to"), FloatInpSpec(3) );
	trim->setWithCheck( true );
	trim->attach( alignedBelow, yn );
	auto* sb = new uiLabeledSpinBox( this, uiString("Filter size"), 1 );
	// The steps of 0.5 need the one decimal given to the constructor. The value 2.5 is on the
	// grid: 0.5 + 4*0.5.
	sb->box()->setInterval( StepInterval<float>(0.5f,6.f,0.5f) );
	sb->box()->setValue( 2.5f );
	sb->attach( alignedBelow, trim );
	auto* cb = new uiCheckBox( this, uiString("Include 3D horizon") );
	cb->setChecked( true );
	cb->attach( alignedBelow, sb );
	auto* lb = new uiListBox( this, uiListBox::Setup(OD::ChooseZeroOrMore,
				  uiString("Lines")), "Line(s)" );
	// The items go in through the filter, which keeps the full list, and not straight into the
	// list box. This has to come before setChosen(), which needs existing items.
	filt_ = new uiListBoxFilter( *lb );
	filt_->setItems( BufferStringSet({"Line A","Line B","Line C","Line D"}) );
	// Indexes start at 0, so Line B and Line D are chosen.
	lb->setChosen( 1, true );
	lb->setChosen( 3, true );
	lb->attach( alignedBelow, cb );
	auto* fi = new uiFileInput( this, uiString("Output file"),
		uiFileInput::Setup("/data/out.gpkg").forread(false) );
	fi->attach( alignedBelow, lb );
	// DialogWithEveryField searches the picture for this red. Another colour here would need other
	// thresholds there.
	auto* col = new uiColorInput( this,
		uiColorInput::Setup(OD::Color(200,40,40)).lbltxt(uiString("Color")) );
	col->attach( alignedBelow, fi );
	// Three rows of which two are filled, so the picture shows an empty row as well.
	auto* tbl = new uiTable( this, uiTable::Setup(3,2), "Mistie Table" );
	tbl->setColumnLabels( BufferStringSet({"Line","Z shift"}) );
	tbl->setText( RowCol(0,0), "Line A" );
	tbl->setValue( RowCol(0,1), 4.25f, 2 );
	tbl->setText( RowCol(1,0), "Line B" );
	tbl->setValue( RowCol(1,1), -1.5f, 2 );
	tbl->setPrefHeightInRows( 3 );
	tbl->attach( alignedBelow, col );
	auto* but = new uiPushButton( this, uiString("Display Time/Frequency panel"),
				      false );
	but->attach( alignedBelow, tbl );
	enableSaveButton( uiString("Display after create") );
    }
    // Runs before the base class deletes the child widgets, so the list box still exists while its
    // filter is destroyed.
    ~FieldsDlg() { delete filt_; }
    uiListBoxFilter* filt_;
};

// A flat pack: x1 = 8 outputs, x2 = 100 samples of sin waves.
FlatDataPack* makePack()
{
    // The lowest trace covers 0.05*99 = 4.95 radians, just past the sine's minimum at 4.71, and
    // the others go further. Each trace thus comes close to both +1 and -1, which the colour test
    // needs.
    auto* arr = new Array2DImpl<float>( 8, 100 );
    for ( int i=0; i<8; i++ )
	for ( int j=0; j<100; j++ )
	    arr->set( i, j, float(std::sin(0.05*(i+1)*j)) );
    auto* dp = new FlatDataPack( "Attribute", arr );
    // The ranges must match the array: 5 to 40 in steps of 5 gives 8 positions, and 0.4 to 0.796
    // in steps of 0.004 gives 100.
    dp->posData().setRange( true, StepInterval<double>(5,40,5) );
    dp->posData().setRange( false, StepInterval<double>(0.4,0.796,0.004) );
    // Returned as a raw pointer without a reference taken; the caller puts it in a RefMan at once.
    return dp;
}
}


TEST( Screenshots, MainWindowWithMenus )
{
    const BufferString fnm = shotFile( "main_window" );
    // An ASSERT, since without a written file the image checks below mean nothing.
    ASSERT_TRUE( uiScreenshots::grabMainWindow(fnm) );
    QImage img( fnm.buf() );
    ASSERT_FALSE( img.isNull() );
    EXPECT_GT( img.width(), 600 );
    // The opened menus below the window make it taller than the window.
    EXPECT_GT( img.height(), 300 );
    uiMenu* hm = ODMainWin()->menuMgr().createHorOutputMnu();
    ASSERT_TRUE( hm );
    EXPECT_TRUE( uiScreenshots::grabMenu(*hm,shotFile("menu_create_horizon_output")) );
}


TEST( Screenshots, DialogWithEveryField )
{
    // The dialog is never run with go(); grab() has to build and render it by itself.
    FieldsDlg dlg;
    const BufferString fnm = shotFile( "dialog_fields" );
    ASSERT_TRUE( dlg.grab(fnm) );
    QImage img( fnm.buf() );
    ASSERT_FALSE( img.isNull() );
    EXPECT_GT( img.height(), 300 );
    // The colour button shows its (red) colour; the style may lighten it.
    bool found = false;
    // Looks at every second pixel in both directions and stops at the first match. The set colour
    // (200,40,40) passes, and so does a lighter (220,110,110), but grey or white cannot because
    // green and blue must stay below 130.
    for ( int y=0; y<img.height() && !found; y+=2 )
	for ( int x=0; x<img.width() && !found; x+=2 )
	{
	    const QColor c = img.pixelColor( x, y );
	    found = c.red() > 180 && c.green() < 130 && c.blue() < 130;
	}
    EXPECT_TRUE( found );
}


TEST( Screenshots, FlatViewerDensityAndWiggles )
{
    uiFlatViewMainWin win( nullptr,
		uiFlatViewMainWin::Setup(uiString("Time Frequency spectrum")) );
    uiFlatViewer& vwr = FlatViewTest::setupViewer( win, "Frequency", false );
    const FlatView::Appearance& app = vwr.appearance();
    RefMan<FlatDataPack> dp = makePack();
    vwr.setPack( 1, dp );
    EXPECT_TRUE( app.ddpars_.vd_.show_ );
    EXPECT_EQ( vwr.getPack(false), dp.ptr() );
    win.addControl( new uiFlatViewStdControl(vwr,uiFlatViewStdControl::Setup()) );
    const BufferString vdfnm = shotFile( "flatviewer_vd" );
    ASSERT_TRUE( win.grab(vdfnm) );
    QImage vd( vdfnm.buf() );
    ASSERT_FALSE( vd.isNull() );
    // Variable density: saturated red and blue both present.
    bool red = false, blue = false;
    for ( int y=0; y<vd.height(); y+=3 )
	for ( int x=0; x<vd.width(); x+=3 )
	{
	    const QColor c = vd.pixelColor( x, y );
	    if ( c.red() > 240 && c.green() < 40 && c.blue() < 40 ) red = true;
	    if ( c.blue() > 240 && c.red() < 40 && c.green() < 40 ) blue = true;
	}
    EXPECT_TRUE( red );
    EXPECT_TRUE( blue );

    uiFlatViewMainWin win2( nullptr,
		uiFlatViewMainWin::Setup(uiString("Empirical Fourier Decomposition")) );
    uiFlatViewer& v2 = FlatViewTest::setupViewer( win2, "Mode", true );
    v2.setPack( 0, dp );
    EXPECT_TRUE( v2.appearance().ddpars_.wva_.show_ );
    EXPECT_FALSE( v2.appearance().ddpars_.vd_.show_ );
    EXPECT_EQ( v2.lastDestination(), 0 );
    const BufferString wvfnm = shotFile( "flatviewer_wiggles" );
    ASSERT_TRUE( win2.grab(wvfnm) );
    QImage wv( wvfnm.buf() );
    // Wiggles: black on white, no colour.
    int nrblack = 0;
    bool colour = false;
    for ( int y=0; y<wv.height(); y+=2 )
	for ( int x=0; x<wv.width(); x+=2 )
	{
	    const QColor c = wv.pixelColor( x, y );
	    if ( c.red() < 30 && c.green() < 30 && c.blue() < 30 ) nrblack++;
	    if ( std::abs(c.red()-c.blue()) > 100 ) colour = true;
	}
    EXPECT_GT( nrblack, 500 );
    EXPECT_FALSE( colour );
}


TEST( Screenshots, RegistryRendersProviders )
{
    // The parent is ignored and a new dialog is made on each call. The cast gives the lambda the
    // base class pointer as its return type.
    uiScreenshots::add( "test_fields_dialog", []( uiParent* )
			{ return (uiBaseObject*)new FieldsDlg; } );
    EXPECT_TRUE( uiScreenshots::names().isPresent("test_fields_dialog") );
    // A folder of its own, because renderAll() also writes a main_window.png, the name used by the
    // first test.
    const BufferString dir = FilePath( ORV_SCREENSHOT_DIR, "registry" ).fullPath();
    BufferStringSet written;
    BufferString err;
    EXPECT_TRUE( uiScreenshots::renderAll(dir,written,err) ) << err.buf();
    // The list holds full paths, so a bare file name would not be found in it.
    EXPECT_TRUE( written.isPresent(FilePath(dir.buf(),"main_window.png").fullPath()) );
    EXPECT_TRUE( written.isPresent(FilePath(dir.buf(),"test_fields_dialog.png").fullPath()) );
    // A picture with real content takes more than 1000 bytes; an empty or cut-off file would fail
    // here.
    for ( const auto& f : written )
	EXPECT_GT( File::getFileSize(f), 1000 ) << f.buf();
    // The registry is global, so a later renderAll() would otherwise render this dialog too.
    uiScreenshots::remove( "test_fields_dialog" );
}


// What the shots tell as amiss: a tool button or tool bar entry without an
// icon, or captioned with its icon's name; a label cut off by its width.
TEST( Screenshots, LayoutProblemsAreTold )
{
    struct Case { const char* icon_; bool amiss_; };
    const Case cases[] = { { "refresh", false }, { "contexthelp", false },
			   { "zoomforward", false }, { "save", false },
			   { "nosuchicon", true } };
    for ( const Case& cs : cases )
    {
	SCOPED_TRACE( cs.icon_ );
	uiMainWin win( nullptr, uiString("Icons") );
	// Room for the whole tool bar: none of its buttons in the extension.
	win.setPrefWidth( 300 );
	auto* tb = new uiToolBar( &win, uiString("Tools"), uiToolBar::Top );
	tb->insertAction( MenuItem(uiString("Do it"),CallBack(),cs.icon_) );
	auto* but = new uiToolButton( &win, cs.icon_, uiString("Do it too"),
				      CallBack() );
	(void)but;
	ASSERT_TRUE( win.grab(shotFile("test_icons").buf()) );
	const BufferStringSet probs = uiScreenshots::layoutProblems( win );
	EXPECT_EQ( probs.size(), cs.amiss_ ? 2 : 0 ) << probs.cat().buf();
	for ( const auto& pr : probs )
	    EXPECT_TRUE( pr.contains("shows no icon") ) << pr.buf();
    }

    uiDialog dlg( nullptr, uiDialog::Setup(uiString("Cut"),uiString(),
					   HelpKey()) );
    auto* lbl = new uiLabel( &dlg, uiString("A label much wider than ten") );
    ASSERT_TRUE( dlg.grab(shotFile("test_cut_label").buf()) );
    EXPECT_TRUE( uiScreenshots::layoutProblems(dlg).isEmpty() );
    QWidget* lw = lbl->getWidget();
    ASSERT_TRUE( lw );
    lw->setFixedWidth( 10 );
    const BufferStringSet probs = uiScreenshots::layoutProblems( dlg );
    ASSERT_EQ( probs.size(), 1 ) << probs.cat().buf();
    EXPECT_TRUE( probs.get(0).contains("cuts off \"A label much wider") )
	<< probs.get(0).buf();
}


namespace
{
// The left edge of a field in its window.
int leftInWindow( uiBaseObject& obj )
{
    QWidget* w = obj.getWidget();
    return w ? w->mapTo( w->window(), QPoint(0,0) ).x() : -1;
}
}

// Tabs that do not all show, and stacked rows of labelled fields whose
// fields start in different columns, are told; the fields of rows in a
// group, and of rows led by a check box, line up with the rows beside them
// of themselves.
TEST( Screenshots, TabsAndFieldColumnsAreTold )
{
    {
	uiDialog dlg( nullptr, uiDialog::Setup(uiString("Tabs"),uiString(),
					       HelpKey()) );
	auto* ts = new uiTabStack( &dlg, "Tabs" );
	for ( const char* nm : { "Survey", "2D Lines", "Random Lines", "Wells",
				 "Polylines", "Horizon" } )
	{
	    auto* page = new uiGroup( ts->tabGroup(), nm );
	    new uiLabel( page, uiString("A page") );
	    ts->addTab( page );
	}
	ASSERT_TRUE( dlg.grab(shotFile("test_tabs").buf()) );
	EXPECT_TRUE( uiScreenshots::layoutProblems(dlg).isEmpty() )
	    << uiScreenshots::layoutProblems(dlg).cat().buf();
	auto* tw = ts->getWidget()->findChild<QTabWidget*>( "tabs" );
	ASSERT_TRUE( tw );
	tw->setUsesScrollButtons( true );
	tw->setMaximumWidth( 200 );
	ASSERT_TRUE( dlg.grab(shotFile("test_tabs_cut").buf()) );
	const BufferStringSet probs = uiScreenshots::layoutProblems( dlg );
	EXPECT_TRUE( probs.cat().contains("needs scroll arrows") )
	    << probs.cat().buf();
	EXPECT_TRUE( probs.cat().contains("cuts off \"Horizon\"") )
	    << probs.cat().buf();
    }

    uiDialog dlg( nullptr, uiDialog::Setup(uiString("Columns"),uiString(),
					   HelpKey()) );
    auto* top = new uiGenInput( &dlg, uiString("Extent"), IntInpSpec(5) );
    auto* grp = new uiGroup( &dlg, "Steps" );
    auto* inner1 = new uiGenInput( grp, uiString("Inline step"),
				   IntInpSpec(5) );
    auto* inner2 = new uiGenInput( grp, uiString("A much longer label here"),
				   IntInpSpec(5) );
    inner2->attach( uiBaseObject::alignedBelow, inner1 );
    grp->attach( uiBaseObject::alignedBelow, top );
    auto* col = new uiColorInput( &dlg,
	    uiColorInput::Setup(OD::Color(200,40,40)).lbltxt(uiString("Color")) );
    col->attach( uiBaseObject::alignedBelow, grp );
    // A check box in the label's place.
    auto* chk = new uiGenInput( &dlg, uiString("Search radius"),
				IntInpSpec(8000) );
    chk->setWithCheck( true );
    chk->attach( uiBaseObject::alignedBelow, col );
    ASSERT_TRUE( dlg.grab(shotFile("test_field_columns").buf()) );
    EXPECT_TRUE( uiScreenshots::layoutProblems(dlg).isEmpty() )
	<< uiScreenshots::layoutProblems(dlg).cat().buf();
    // The fields: right of the widest label, the nested ones too.
    auto* topfld = top->getWidget()->findChild<QLineEdit*>();
    auto* innerfld = inner2->getWidget()->findChild<QLineEdit*>();
    auto* colbut = col->getWidget()->findChild<QPushButton*>();
    ASSERT_TRUE( topfld && innerfld && colbut );
    const QWidget* win = topfld->window();
    const int x = topfld->mapTo( win, QPoint(0,0) ).x();
    EXPECT_EQ( innerfld->mapTo(win,QPoint(0,0)).x(), x );
    EXPECT_EQ( colbut->mapTo(win,QPoint(0,0)).x(), x );
    auto* chkfld = chk->getWidget()->findChild<QLineEdit*>();
    ASSERT_TRUE( chkfld );
    EXPECT_EQ( chkfld->mapTo(win,QPoint(0,0)).x(), x );
    EXPECT_GT( x, leftInWindow(*top) + topfld->fontMetrics()
		.horizontalAdvance("A much longer label here") );

    // A label made wider pushes its field out of the column.
    auto* lbl = inner1->getWidget()->findChild<QLabel*>();
    ASSERT_TRUE( lbl );
    lbl->setMinimumWidth( lbl->minimumWidth() + 7 );
    ASSERT_TRUE( dlg.grab(shotFile("test_field_columns_amiss").buf()) );
    const BufferStringSet probs = uiScreenshots::layoutProblems( dlg );
    EXPECT_EQ( probs.size(), 3 ) << probs.cat().buf();
    EXPECT_TRUE( probs.cat().contains("'Extent' and 'Inline step'") )
	<< probs.cat().buf();
}
