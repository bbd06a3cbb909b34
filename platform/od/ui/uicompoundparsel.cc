/*
 * Lays out a label, a read-only summary field and a button in one row; a click passes through
 * butPushCB to butPush, and updateSummary fetches the subclass's text.
 */
#include "uicompoundparsel.h"
#include "uibutton.h"
#include "uilineedit.h"

uiCompoundParSel::uiCompoundParSel( uiParent* p, const uiString& lbl, int act )
    : uiGroup(p,lbl.getFullString())
    , butPush(this), stdaction_(act)
{
    lbl_ = new uiLabel( this, lbl );
    txtfld_ = new uiLineEdit( this, BufferString(lbl.getFullString()," summary") );
    txtfld_->setReadOnly( true );
    txtfld_->setPrefWidthInChar( 30 );
    txtfld_->attach( rightOf, lbl_ );
    selbut_ = new uiPushButton( this, uiString("Select"),
				mCB(this,uiCompoundParSel,butPushCB), false );
    selbut_->attach( rightOf, txtfld_ );
    setHAlignObj( txtfld_ );
}

uiCompoundParSel::~uiCompoundParSel()
{ detachAllNotifiers(); }

// Not called by the constructor, where the virtual getSummary would still be the base version with
// its empty result.
void uiCompoundParSel::updateSummary()
{ txtfld_->setText( getSummary() ); }

const char* uiCompoundParSel::summaryText() const
{ return txtfld_->text(); }

void uiCompoundParSel::pushButton()
{ selbut_->click(); }

void uiCompoundParSel::butPushCB( CallBacker* )
{ butPush.trigger(); }
