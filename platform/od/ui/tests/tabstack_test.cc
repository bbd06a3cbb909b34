// Tab stacks: pages, the current page, and deletion once the view exists.
#include "uitesthelp.h"
#include "uibutton.h"
#include "uigroup.h"
#include "uimainwin.h"
#include <QTabWidget>

TEST( TabStack, PagesAndCurrentPage )
{
    uiDialog dlg( nullptr, uiDialog::Setup(uiString("Tabs")) );
    auto* tabs = new uiTabStack( &dlg, "Tab" );
    int nrchanges = 0;
    struct Counter : CallBacker
    { int& n_; Counter( int& n ) : n_(n) {} void cb( CallBacker* ) { n_++; } }
	counter( nrchanges );
    counter.attachCB( tabs->selChange, mCB(&counter,Counter,cb) );
    auto* first = new uiDlgGroup( tabs->tabGroup(), uiString("First") );
    auto* second = new uiDlgGroup( tabs->tabGroup(), uiString("Second") );
    tabs->addTab( first );
    tabs->addTab( second, uiString("Shown as") );
    EXPECT_EQ( tabs->size(), 2 );
    EXPECT_EQ( tabs->currentPageId(), 0 );
    EXPECT_EQ( nrchanges, 1 );	// the first page became current
    EXPECT_EQ( tabs->tabLabel(0).text(), "First" );
    EXPECT_EQ( tabs->tabLabel(1).text(), "Shown as" );
    tabs->setCurrentPage( "Second" );
    EXPECT_EQ( tabs->currentPage(), second );
    EXPECT_EQ( tabs->currentPageName(), "Second" );
    EXPECT_EQ( nrchanges, 2 );
    tabs->setCurrentPage( second );
    EXPECT_EQ( nrchanges, 2 );	// no change, no notice
}


namespace
{
struct SelCounter : CallBacker
{
    void	cb( CallBacker* )	{ nr_++; }
    int		nr_ = 0;
};
}


TEST( TabStack, DeletedWithItsView )
{
    // Deleting the pages' views makes the tab widget change its current
    // tab while the stack is going: nothing may be told of that.
    for ( int cur=0; cur<3; cur++ )
    {
	SelCounter counter;
	auto* dlg = new uiDialog( nullptr, uiDialog::Setup(uiString("Tabs")) );
	auto* tabs = new uiTabStack( dlg, "Tab" );
	counter.attachCB( tabs->selChange, mCB(&counter,SelCounter,cb) );
	for ( const char* nm : { "A", "B", "C" } )
	{
	    auto* grp = new uiDlgGroup( tabs->tabGroup(), uiString(nm) );
	    new uiCheckBox( grp, uiString(nm) );
	    tabs->addTab( grp );
	}
	ASSERT_TRUE( dlg->ensureViewTree() );
	tabs->viewChanged();	// the page views go into the tab widget
	tabs->setCurrentPage( cur );
	dlg->show();
	QTabWidget* tw = dlg->getWidget()->findChild<QTabWidget*>( "tabs" );
	ASSERT_TRUE( tw );
	ASSERT_EQ( tw->count(), 3 );
	EXPECT_EQ( tw->currentIndex(), cur );
	const int nrbefore = counter.nr_;
	delete dlg;
	EXPECT_EQ( counter.nr_, nrbefore ) << "current page " << cur;
    }
}

TEST( TabStack, ViewShowsTheCurrentPageOnly )
{
    uiDialog dlg( nullptr, uiDialog::Setup(uiString("Tabs")) );
    auto* tabs = new uiTabStack( &dlg, "Tab" );
    ObjectSet<uiDlgGroup> pages;
    for ( const char* nm : { "A", "B", "C" } )
    {
	pages.add( new uiDlgGroup(tabs->tabGroup(),uiString(nm)) );
	new uiCheckBox( pages.last(), uiString(nm) );
	tabs->addTab( pages.last() );
    }
    auto* below = new uiCheckBox( &dlg, uiString("below") );
    below->attach( uiBaseObject::alignedBelow, tabs );
    tabs->setCurrentPage( 1 );
    dlg.show();
    QTabWidget* tw = dlg.getWidget()->findChild<QTabWidget*>( "tabs" );
    ASSERT_TRUE( tw );
    EXPECT_EQ( tw->count(), 3 );
    EXPECT_EQ( tw->currentIndex(), 1 );
    EXPECT_TRUE( tw->isVisible() );
    EXPECT_GT( tw->height(), below->getWidget()->height() );
    for ( int idx=0; idx<3; idx++ )
	EXPECT_EQ( pages[idx]->getWidget()->isVisible(), idx == 1 ) << idx;

    // A change of a page's state does not show it over the current one
    pages[2]->setSensitive( false );
    EXPECT_FALSE( pages[2]->getWidget()->isVisible() );
    tabs->setCurrentPage( 2 );
    EXPECT_TRUE( pages[2]->getWidget()->isVisible() );
    EXPECT_FALSE( pages[1]->getWidget()->isVisible() );
    dlg.close();
}
