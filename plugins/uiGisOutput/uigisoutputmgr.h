#pragma once
// The uiGisOutput plug-in's manager: "Geopackage Export" and "Geotiff
// Export" in the host's Export menu, and the two windows they open.

#include "uigisoutputmod.h"
#include "callback.h"

class uiGeotiffExportMainWin;
class uiGisOutputMainWin;
class uiODMain;


mClass(uiGisOutput) uiGisOutputMgr : public CallBacker
{
public:
			uiGisOutputMgr(uiODMain*);
    virtual		~uiGisOutputMgr();

    void		updateMenu(CallBacker*);
    void		exportGeopackageCB(CallBacker*);
    void		exportGeotiffCB(CallBacker*);
    void		closeWindowsCB(CallBacker*);

    static const char*	sGeopackageMenuText()	{ return "Geopackage Export"; }
    static const char*	sGeotiffMenuText()	{ return "Geotiff Export"; }

protected:
    uiODMain*		appl_;
    uiGisOutputMainWin*	gpkgwin_	= nullptr;
    uiGeotiffExportMainWin* tiffwin_	= nullptr;

    void		deleteGeopackageWin();
    void		deleteGeotiffWin();
    void		windowDeletedCB(CallBacker*);
    void		applDeletedCB(CallBacker*);
};
