#include "uifilterestdlg.h"

#include "uigeninput.h"

uiFilterEstDlg::uiFilterEstDlg( uiParent* p, float minquality )
    : uiDialog(p,uiDialog::Setup(tr("Filters on Mistie Estimates"),uiString(),
				 HelpKey(nullptr,"-1")))
{
    const bool filtered = !mIsUdf(minquality);
    minqualfld_ = new uiGenInput( this, tr(sKeyMinQuality()),
		FloatInpSpec(filtered ? minquality : 0.5f,0.f,1.f,0.1f) );
    minqualfld_->setName( sKeyMinQuality() );
    minqualfld_->setWithCheck( true );
    minqualfld_->setChecked( filtered );
    setOkText( uiStrings::sFilter(1) );
}


uiFilterEstDlg::~uiFilterEstDlg()
{}


float uiFilterEstDlg::minQuality() const
{
    return minqualfld_->isChecked() ? minqualfld_->getFValue()
				    : mUdf(float);
}
