/*
 * Fills the host's menus from a table of entries and opens the window behind each entry. The table
 * is walked again after a menu rebuild, leaving out entries whose kind of data the survey lacks. A
 * null window pointer means the window has to be made, so whatever ends a window must also clear
 * its pointer. That happens in two ways: a coming survey change closes and deletes the windows
 * here, while the end of the main window takes them along and the pointers are just cleared.
 */
#include "uilinegapmgr.h"

#include "uilinegapanalysismainwin.h"
#include "uilinegapcorrhordlg.h"
#include "uilinegapcorrmainwin.h"

#include "ioman.h"
#include "survinfo.h"
#include "uiaction.h"
#include "uiodmain.h"

namespace
{

// The table holds these functions, not their strings, so a text is made when its menu is filled.
uiString analysisText()	{ return uiString( "Mistie Analysis" ); }
uiString corrEditorText()	{ return uiString( "Mistie Corrections" ); }
uiString apply2DText()	{ return uiStrings::phrThreeDots( uiStrings::s2D() ); }
uiString apply3DText()	{ return uiStrings::phrThreeDots( uiStrings::s3D() ); }

// One row per entry; a window of its own per opener.
const uiLineGapMgr::MenuEntry sEntries[] =
{
    { uiLineGapMgr::ManageMenu, corrEditorText, uiLineGapMgr::AnySurvey,
      &uiLineGapMgr::openCorrEditorCB },
    { uiLineGapMgr::AnalysisMenu, analysisText, uiLineGapMgr::AnySurvey,
      &uiLineGapMgr::openAnalysisWinCB },
    { uiLineGapMgr::ApplyCorrectionsMenu, apply2DText, uiLineGapMgr::Needs2D,
      &uiLineGapMgr::openHor2DDlgCB },
    { uiLineGapMgr::ApplyCorrectionsMenu, apply3DText, uiLineGapMgr::Needs3D,
      &uiLineGapMgr::openHor3DDlgCB },
};

// Has to match the text of the host's own menu entry, because makeApplyMenu() finds the submenu by
// it.
const char* sCreateHorOutput = "Create Horizon Output";
const char* sApplyCorrections = "Apply Mistie Corrections";

bool surveyHas( uiLineGapMgr::SurveyNeed need )
{
    switch ( need )
    {
	case uiLineGapMgr::Needs2D:	return SI().has2D();
	case uiLineGapMgr::Needs3D:	return SI().has3D();
	default:			return true;
    }
}

// Shows and raises the window, making it first when needed.
template <class W, class... Args>
void showWindow( W*& win, uiParent* p, Args... args )
{
    // The extra arguments count just when the window is made. That is why the 2D and 3D horizon
    // dialogs need a pointer each.
    if ( !win )
	win = new W( p, args... );
    win->show();
    win->raise();
}

// Deleting needs the full class of W, so the window headers must stay included above.
template <class W>
void closeAndDelete( W*& win )
{
    if ( !win ) return;
    win->close();
    delete win;
    win = nullptr;
}

} // namespace


const uiLineGapMgr::MenuEntry* uiLineGapMgr::menuEntries( int& nr )
{
    // The count follows from the table, so a new row needs no change here.
    nr = int( sizeof(sEntries) / sizeof(sEntries[0]) );
    return sEntries;
}


uiLineGapMgr::uiLineGapMgr( uiODMain* appl )
    : appl_(appl)
{
    if ( appl_ )
    {
	mAttachCB( appl_->menuMgr().dTectMnuChanged, uiLineGapMgr::updateMenus );
	mAttachCB( appl_->objectToBeDeleted(), uiLineGapMgr::mainWinDeletedCB );
    }
    // Before the change, so that a question to save starts in the survey
    // the ties belong to.
    mAttachCB( IOM().surveyToBeChanged, uiLineGapMgr::surveyToBeChangedCB );
    // The notifier tells of later rebuilds; the menus that already exist are filled by this call.
    updateMenus( nullptr );
}


uiLineGapMgr::~uiLineGapMgr()
{
    detachAllNotifiers();
}


void uiLineGapMgr::updateMenus( CallBacker* )
{
    if ( !appl_ ) return;
    uiODMenuMgr& mnumgr = appl_->menuMgr();
    int nrentries = 0;
    const MenuEntry* entries = menuEntries( nrentries );
    // Shared by the rows that go into the submenu, so the 2D and 3D entries end up in one menu.
    uiMenu* applymnu = nullptr;
    for ( int idx=0; idx<nrentries; idx++ )
    {
	const MenuEntry& ent = entries[idx];
	uiMenu* mnu = nullptr;
	if ( ent.place_ == ManageMenu )
	    mnu = mnumgr.getBaseMnu( uiODApplMgr::Man );
	else if ( ent.place_ == AnalysisMenu )
	    mnu = mnumgr.analMnu();
	else
	{
	    if ( !applymnu )
		applymnu = makeApplyMenu();
	    mnu = applymnu;
	}
	if ( !mnu || !surveyHas(ent.need_) )
	    continue;
	// The cast to a CallBacker member pointer holds because the object passed with it is this
	// manager.
	mnu->insertAction( new uiAction(ent.text_(),
			CallBack(this,static_cast<CallBackFunction>(ent.open_))) );
    }
}


// The submenu goes at the end of the host's "Create Horizon Output"
// submenu, even when the survey gives it no entry; without that host
// entry there is no place for it.
uiMenu* uiLineGapMgr::makeApplyMenu()
{
    uiMenu* procmnu = appl_->menuMgr().procMnu();
    uiAction* horout = procmnu
		? procmnu->findAction( uiActionSeparString(sCreateHorOutput) )
		: nullptr;
    uiMenu* horoutmnu = horout ? horout->getMenu() : nullptr;
    if ( !horoutmnu )
	return nullptr;
    uiMenu* mnu = new uiMenu( appl_, uiString(sApplyCorrections) );
    horoutmnu->addMenu( mnu );
    return mnu;
}


// The windows are its children and went with it.
void uiLineGapMgr::mainWinDeletedCB( CallBacker* )
{
    // A null appl_ makes updateMenus() return at once. The window pointers are cleared without a
    // delete, which would free them twice.
    appl_ = nullptr;
    analysiswin_ = nullptr;
    correditor_ = nullptr;
    hor2ddlg_ = hor3ddlg_ = nullptr;
}


void uiLineGapMgr::openAnalysisWinCB( CallBacker* )
{
    showWindow( analysiswin_, appl_ );
}


void uiLineGapMgr::openCorrEditorCB( CallBacker* )
{
    showWindow( correditor_, appl_ );
}


void uiLineGapMgr::openHor2DDlgCB( CallBacker* )
{
    showWindow( hor2ddlg_, appl_, true );
}


void uiLineGapMgr::openHor3DDlgCB( CallBacker* )
{
    showWindow( hor3ddlg_, appl_, false );
}


void uiLineGapMgr::surveyToBeChangedCB( CallBacker* )
{
    closeAndDelete( analysiswin_ );
    closeAndDelete( correditor_ );
    closeAndDelete( hor2ddlg_ );
    closeAndDelete( hor3ddlg_ );
}
