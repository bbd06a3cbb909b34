#pragma once
// Fields and checks that the tool windows share: the constant Z in display
// units and the name of a new polygon or polyline.

#include "uiorvtoolsmod.h"
#include "pickset.h"

class uiColorInput;
class uiGenInput;
class uiParent;

namespace OrvTools
{

// "Z Value (unit)", starting at the survey's Z start in display units.
mGlobal(uiOrvTools) uiGenInput*	makeZField(uiParent*);

/* The fields of a new polygon or polyline: "Name for new polygon" with the
   Z field beside it, and below them the colour, starting at a random
   standard drawing colour. */
mGlobal(uiOrvTools) void	makeNewPickSetFields(uiParent*,
					uiGenInput*& namefld,
					uiGenInput*& zfld,uiColorInput*&);

// A new, empty pick set drawn as a solid line of width 1 in its colour.
mGlobal(uiOrvTools) RefMan<Pick::Set> newPickSet(const char* nm,
					const OD::Color&,
					Pick::Set::Disp::Connection);

/* The field's Z in survey units (display value / user factor). False after
   the error for an empty field, or when the user does not go on with a Z
   outside the survey range (both ends included). */
mGlobal(uiOrvTools) bool	getSurveyZ(const uiGenInput&,float& z);

/* The trimmed name for a new pick set. False after the error for a blank
   name, or when the user does not overwrite the pick set of that name. */
mGlobal(uiOrvTools) bool	getNewPickSetName(const uiGenInput&,
						  BufferString& nm);

} // namespace OrvTools
