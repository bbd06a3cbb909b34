#pragma once
// The time-frequency test panel of the spectral editors: the user picks a
// trace position, the editor's attribute is copied with test parameters
// (every frequency step, or every mode) and computed for that one trace,
// and the result shows in a flat viewer of its own, Z against frequency as
// variable density or Z against mode as wiggles.
//
// Header code: each editor plug-in compiles its own copy. The build gives
// it hidden visibility, so no plug-in binds to another one's copy.

#include "uiattribpanel.h"
#include "uiattrdesced.h"
#include "uiflatviewer.h"
#include "uigeninput.h"
#include "uilineedit.h"
#include "uimsg.h"
#include "uispinbox.h"
#include "uitrcposdlg.h"
#include "attribfactory.h"
#include "iopar.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <memory>


// What an editor with a test panel adds: its values and the test step in
// the test description.
class TestPanelAdaptor
{
public:
    virtual		~TestPanelAdaptor()			{}
    virtual void	fillTestParams(Attrib::Desc*) const	= 0;
};


// The texts and the display of a panel.
struct TestPanelTexts
{
    const char*		title_;
    const char*		procname_;
    const char*		packname_;
    const char*		axisname_;
    bool		modes_;

    static TestPanelTexts spectrum()
    { return { "Time Frequency spectrum",
	       "Compute all frequencies for a single trace",
	       "Spectral Decomposition time/frequency spectrum",
	       "Frequency", false }; }
    static TestPanelTexts modes()
    { return { "Empirical Fourier Decomposition",
	       "Compute all modes for a single trace",
	       "Mode Decomposition", "Mode", true }; }
};


// The one-trace computation with its viewer window. The window is made on
// the first display and re-used; it is not deleted when the user closes
// it, but with the panel (unless its parent took it along already).
class uiTestPanel : public uiAttribPanel
{
public:
    uiTestPanel( uiParent* p, const TestPanelTexts& txts )
	: uiAttribPanel(p)
	, title_(txts.title_), procname_(txts.procname_)
	, packname_(txts.packname_), axisname_(txts.axisname_)
	, modes_(txts.modes_)
    {}

    ~uiTestPanel() override
    {
	detachAllNotifiers();
	delete flatvwin_;
    }

    const char*		title() const		{ return title_.buf(); }
    const char*		axisName() const	{ return axisname_.buf(); }
    bool		isModes() const		{ return modes_; }
    uiFlatViewMainWin*	viewerWindow() const	{ return flatvwin_; }

protected:
    void showViewer( FlatDataPack* dp ) override
    {
	if ( !dp ) return;
	if ( flatvwin_ )
	{
	    // Another trace may have another Z range.
	    uiFlatViewer& vwr = *flatvwin_->viewer( 0 );
	    setSampling( vwr.appearance().annot_, *dp );
	    vwr.setPack( destination(), dp, false );
	    flatvwin_->show();
	    return;
	}

	flatvwin_ = new uiFlatViewMainWin( parent(),
		uiFlatViewMainWin::Setup(uiString(title_)).nrviewers(1) );
	mAttachCB( flatvwin_->objectToBeDeleted(), uiTestPanel::vwinDelCB );
	uiFlatViewer& vwr = *flatvwin_->viewer( 0 );
	vwr.setInitialSize( uiSize(400,600) );
	FlatView::Appearance& app = vwr.appearance();
	FlatView::Annotation& annot = app.annot_;
	for ( FlatView::AxisAnnot* ax : { &annot.x1_, &annot.x2_ } )
	    ax->showannot_ = ax->showgridlines_ = true;
	setSampling( annot, *dp );
	annot.x1_.name_ = axisname_;
	app.setDarkBG( false );
	app.setGeoDefaults( true );
	annot.allowuserchangereversedaxis_ = true;
	if ( modes_ )
	{
	    // Modes are whole numbers; a strong wiggle is clipped to its column.
	    annot.x1_.annotinint_ = true;
	    app.ddpars_.wva_.allowoverlapclipping_ = true;
	}
	vwr.setPack( destination(), dp, false );
	flatvwin_->addControl( new uiFlatViewStdControl(vwr,
				    uiFlatViewStdControl::Setup()) );
	flatvwin_->setDeleteOnClose( false );
	flatvwin_->show();
    }

    const char*	getProcName() const override	{ return procname_.buf(); }
    const char*	getPackName() const override	{ return packname_.buf(); }
    const char*	getPanelName() const override	{ return title_.buf(); }

    static void setSampling( FlatView::Annotation& annot,
			     const FlatDataPack& dp )
    {
	annot.x1_.sampling_ = dp.posData().range( true );
	annot.x2_.sampling_ = dp.posData().range( false );
    }

    // Spectra as variable density, modes as wiggles.
    int		destination() const
		{ return modes_ ? FlatView::Viewer::WVA : FlatView::Viewer::VD; }
    void	vwinDelCB( CallBacker* )	{ flatvwin_ = nullptr; }

    BufferString	title_;
    BufferString	procname_;
    BufferString	packname_;
    BufferString	axisname_;
    bool		modes_;
    uiFlatViewMainWin*	flatvwin_ = nullptr;
};


/*!The panel of one editor, T deriving from uiAttrDescEd and
  TestPanelAdaptor: the position dialog, the test description and the
  computation. The editor owns it and deletes it before its own fields go;
  the dialog is the panel's, and the panel forgets it when its parent
  deletes it first. */

template <class T>
class uiAttribTestPanel : public CallBacker
{
public:
    uiAttribTestPanel( T& ed, uiAttrSel& inpfld, const TestPanelTexts& txts )
	: editor_(ed), inpfld_(inpfld)
	, panel_(new uiTestPanel(&ed,txts))
    {}

    ~uiAttribTestPanel() override
    {
	detachAllNotifiers();
	delete posdlg_;
	delete panel_;
    }

    // The editor's button: when an input is chosen, a new panel in place
    // of the previous one, showing its position dialog.
    static void		openNew(T&,uiAttrSel&,uiAttribTestPanel*&,
				const TestPanelTexts&);

    void		showPosDlg();
    void		restorePosition();
    // The id of the test description added to the set; undefined when it
    // cannot be made.
    Attrib::DescID	createTestDesc(Attrib::DescSet*);

    uiTestPanel*	panel() const		{ return panel_; }
    uiTrcPositionDlg*	posDlg() const		{ return posdlg_; }
    const IOPar&	lastPosition() const	{ return lastpos_; }

protected:
    T&			editor_;
    uiAttrSel&		inpfld_;
    uiTestPanel*	panel_;
    uiTrcPositionDlg*	posdlg_ = nullptr;
    IOPar		lastpos_;

    bool		onDataPacks() const
			{ return !editor_.dpfids().isEmpty(); }
    void		posDlgClosedCB(CallBacker*);
    void		posDlgDelCB( CallBacker* )	{ posdlg_ = nullptr; }

    static const char*	sKeyLineName()		{ return "Line name"; }
    static const char*	sKeyTrcNr()		{ return "Trace number"; }
    static const char*	sKeyBinID()		{ return "ID"; }
};


template <class T>
inline void uiAttribTestPanel<T>::openNew( T& ed, uiAttrSel& inpfld,
		uiAttribTestPanel<T>*& tp, const TestPanelTexts& txts )
{
    // A stored volume joins the set when chosen for the test.
    inpfld.processInput();
    if ( !inpfld.attribID().isValid() )
    {
	uiMSG().error( uiString("Please fill in the Input Data field"),
		       uiString(), uiString() );
	return;
    }
    delete tp;
    tp = new uiAttribTestPanel<T>( ed, inpfld, txts );
    tp->showPosDlg();
}


template <class T>
inline void uiAttribTestPanel<T>::showPosDlg()
{
    if ( posdlg_ )
    {
	detachCB( posdlg_->windowClosed,
		  mCB(this,uiAttribTestPanel<T>,posDlgClosedCB) );
	detachCB( posdlg_->objectToBeDeleted(),
		  mCB(this,uiAttribTestPanel<T>,posDlgDelCB) );
	delete posdlg_;
	posdlg_ = nullptr;
    }

    if ( onDataPacks() )
	posdlg_ = new uiTrcPositionDlg( &editor_,
					editor_.getInputDPID(&inpfld_) );
    else
    {
	MultiID mid;
	const Attrib::DescSet* ads = editor_.descSet();
	if ( editor_.is2D() && ads )
	    if ( const Attrib::Desc* d = ads->getDesc(inpfld_.attribID()) )
		mid = d->getStoredID();
	TrcKeyZSampling tkzs( true );
	inpfld_.getRanges( tkzs );
	posdlg_ = new uiTrcPositionDlg( &editor_, tkzs, editor_.is2D(), mid );
    }
    mAttachCB( posdlg_->objectToBeDeleted(), uiAttribTestPanel<T>::posDlgDelCB );
    restorePosition();
    posdlg_->show();
    mAttachCB( posdlg_->windowClosed, uiAttribTestPanel<T>::posDlgClosedCB );
}


template <class T>
inline void uiAttribTestPanel<T>::restorePosition()
{
    if ( onDataPacks() ) return;
    if ( !posdlg_ ) { lastpos_.setEmpty(); return; }
    if ( lastpos_.isEmpty() ) return;
    if ( editor_.is2D() )
    {
	BufferString lnm;
	if ( posdlg_->lineNmFld() && lastpos_.get(sKeyLineName(),lnm) )
	{
	    posdlg_->lineNmFld()->setText( lnm );
	    posdlg_->lineNmFld()->selectionChanged.trigger();
	}
	int trcnr;
	if ( posdlg_->trcNrFld() && lastpos_.get(sKeyTrcNr(),trcnr) )
	    posdlg_->trcNrFld()->setValue( trcnr );
    }
    else
    {
	BinID bid;
	if ( posdlg_->inlFld() && posdlg_->crlFld()
	  && lastpos_.get(sKeyBinID(),bid) )
	{
	    posdlg_->inlFld()->setValue( bid.inl() );
	    posdlg_->crlFld()->setValue( bid.crl() );
	}
    }
}


template <class T>
inline Attrib::DescID uiAttribTestPanel<T>::createTestDesc(
						Attrib::DescSet* ads )
{
    using namespace Attrib;
    if ( !ads ) return DescID();
    RefMan<Desc> copy;
    if ( onDataPacks() )
    {
	copy = PF().createDescCopy( editor_.attribName() );
	RefMan<Desc> inpdesc = editor_.getInputDescFromDP( &inpfld_ );
	if ( !copy || !inpdesc ) return DescID();
	inpdesc->setDescSet( ads );
	if ( !ads->addDesc(inpdesc.ptr()).isValid() ) return DescID();
	copy->selectOutput( 0 );
	copy->setInput( 0, inpdesc.ptr() );
    }
    else
    {
	inpfld_.processInput();
	const Desc* inpdesc = ads->getDesc( inpfld_.attribID() );
	copy = PF().createDescCopy( editor_.attribName() );
	if ( !copy || !inpdesc ) return DescID();
	copy->selectOutput( 0 );
	copy->setInput( 0, inpdesc );
    }
    copy->setHidden( true );
    editor_.fillTestParams( copy.ptr() );
    copy->updateParams();
    copy->setUserRef( panel_->title() );
    return ads->addDesc( copy.ptr() );
}


template <class T>
inline void uiAttribTestPanel<T>::posDlgClosedCB( CallBacker* )
{
    using namespace Attrib;
    if ( !posdlg_ || posdlg_->uiResult() != 1 ) return;

    if ( !onDataPacks() )
    {
	lastpos_.setEmpty();
	if ( editor_.is2D() )
	{
	    if ( posdlg_->lineNmFld() )
		lastpos_.set( sKeyLineName(), posdlg_->lineNmFld()->text() );
	    if ( posdlg_->trcNrFld() )
		lastpos_.set( sKeyTrcNr(), posdlg_->trcNrFld()->getIntValue() );
	}
	else if ( posdlg_->inlFld() && posdlg_->crlFld() )
	    lastpos_.set( sKeyBinID(), BinID(posdlg_->inlFld()->getIntValue(),
					     posdlg_->crlFld()->getIntValue()) );
    }

    const DescSet* edads = editor_.descSet();
    std::unique_ptr<DescSet> ads( edads ? new DescSet(*edads)
					: new DescSet(editor_.is2D()) );
    const DescID id = createTestDesc( ads.get() );
    if ( !id.isValid() )
    {
	// Never ask the computation for a description that is not there.
	uiMSG().error( uiString("Cannot create the test attribute") );
	return;
    }

    const TrcKeyZSampling tkzs = posdlg_->getTrcKeyZSampling();
    BufferString lnm;
    if ( ads->is2D() )
	lnm = posdlg_->getLineKey().lineName();
    const Pos::GeomID geomid = Survey::GM().getGeomID( lnm.buf() );
    if ( !panel_->compAndDispAttrib(ads.get(),id,tkzs,geomid) )
	uiMSG().error( panel_->errMsg() );
}
