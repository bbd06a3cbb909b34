#pragma once
// The horizon and polygon tools in the host's menus: the data-extent horizon
// in the processing menu and the horizon tree menu, the convex hull, fault
// polygons and constant-Z polyline in the polygon tree menu. Stores and shows
// the pick sets the polygon dialogs return.

#include "uiorvtoolsmod.h"
#include "callback.h"
#include "uistring.h"
#include <vector>

class uiODMain;
class uiODTreeItem;
class uidehMainWin;
namespace Pick { class Set; }

class mExpuiOrvTools uiOrvToolsMgr : public CallBacker
{ mODTextTranslationClass(uiOrvToolsMgr)
public:
			uiOrvToolsMgr(uiODMain*);
			~uiOrvToolsMgr();

    /* Stores the set as a new data-store entry (an existing one of its name
       is overwritten, or first asked about with askoverwrite), registers it
       with the pick-set manager and shows it in the scene of the polygon
       tree item. False when it is not stored. */
    bool		saveAndDisplayPickSet(Pick::Set&,bool askoverwrite);

    // Null until first opened and after a survey change.
    uidehMainWin*	dataExtentWin()		{ return dehwin_; }
    // The polygon tree item whose menu was shown last.
    uiODTreeItem*	polygonTreeItem()	{ return polytreeitem_; }

protected:
    uiODMain*		appl_;
    uidehMainWin*	dehwin_ = nullptr;
    uiODTreeItem*	polytreeitem_ = nullptr;

    // Constant-Z polylines handed to the scene for picking: every location
    // takes the Z, and the first one gets the set stored.
    struct PickedPolyline
    {
	Pick::Set*	set_;		// referenced
	float		z_;
	bool		stored_;
    };
    std::vector<PickedPolyline>	polylines_;

    void		updateMenu(CallBacker*);
    void		surveyChangeCB(CallBacker*);
    void		horizonTreeMenuCB(CallBacker*);
    void		polygonTreeMenuCB(CallBacker*);
    void		dataExtentHorizonCB(CallBacker*);
    void		convexHullCB(CallBacker*);
    void		faultPolyCB(CallBacker*);
    void		contourPolyCB(CallBacker*);

    bool		storePickSet(Pick::Set&,bool askoverwrite);
    void		polylineLocAddedCB(CallBacker*);
    void		forgetPolylines();
    void		objectDeletedCB(CallBacker*);
};
