/*
 * Turns a graphics result code into fixed English text by a binary search over one constant table.
 * Each row pairs a code with a string literal, and a small helper builds the codes that share one
 * common upper half. Compile-time checks hold the order and the length of the table, so a bad edit
 * stops the build and never reaches a lookup. The lookup reads only that constant data: it needs
 * no set-up call, changes no state and answers each value, known or not, with a non-null string.
 */
#include "common/renderer/DirectXErrorText.h"

#include <algorithm>
#include <array>

namespace {

// One row of the table. Both members are plain constants, which lets the whole array be constexpr
// and lets the compiler itself run the order check over it. A member that needs run-time
// construction would take that check away.
struct ErrorText {
    // The full result value, not just its low word, since the search compares it whole. The codes
    // must order as unsigned numbers: 0x00000000 comes first, then the 0x8000 and 0x8007 values,
    // then the 0x8876 ones. Read as signed 32-bit numbers the failure codes would be negative and
    // would sort before zero.
    platform::HResult code;
    // Always a string literal, so the table owns no memory. The wording is no key to the code:
    // 0x8007000E and Draw(0x017C) carry the same sentence about memory. Many of the later rows
    // hold just the symbolic name of the constant, such as D3DERR_BADMAJORVERSION, so a reader of
    // the text must expect either form.
    const char* text;
};

// Builds a full result code from its low word by setting the upper half to 0x8876, which has the
// failure bit on: Draw(0x0005) is 0x88760005 and Draw(0x0319) is 0x88760319. The argument must fit
// in 16 bits, because the OR would mix higher bits into the upper half and give a different code.
// All results share that upper half, so rows built here sort by their argument alone, and they
// belong after the 0x8007 rows.
constexpr platform::HResult Draw(platform::HResult code) {
    return 0x88760000u | code;
}

// Sorted by code, so that a lookup can bisect.
constexpr ErrorText kErrorTexts[] = {
    {0x00000000u, "No error."},
    {0x80004001u, "Action not supported."},
    {0x80004005u, "Generic failure."},
    {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
    {0x80070057u, "One or more of the parameters passed to the function are incorrect."},
    {Draw(0x0005), "This object is already initialized."},
    {Draw(0x000A), "This surface can not be attached to the requested surface."},
    {Draw(0x0014), "This surface can not be detached from the requested surface."},
    {Draw(0x0028), "Support is currently not available."},
    {Draw(0x0037), "An exception was encountered while performing the requested operation."},
    {Draw(0x005A), "The height of the provided rectangle is not a multiple of the required "
                   "alignment."},
    {Draw(0x005F), "Unable to match the primary surface creation request with the existing "
                   "primary surface."},
    {Draw(0x0064), "One or more of the capability bits passed to the callback are incorrect."},
    {Draw(0x006E), "DirectDraw does not support the provided clip list."},
    {Draw(0x0078), "DirectDraw does not support the requested mode."},
    {Draw(0x0082), "DirectDraw received a pointer that was an invalid DirectDraw object."},
    {Draw(0x0091), "The pixel format was invalid as specified."},
    {Draw(0x0096), "The provided rectangle was invalid."},
    {Draw(0x00A0), "Operation could not be carried out because one or more surfaces are "
                   "locked."},
    {Draw(0x00AA), "There is no 3D hardware present."},
    {Draw(0x00B4), "Operation could not be carried out because there is no alpha accleration "
                   "hardware present or available."},
    {Draw(0x00CD), "No clip list is available."},
    {Draw(0x00D2), "Operation could not be carried out because there is no color conversion "
                   "hardware present or available."},
    {Draw(0x00D4), "A create function was called before the cooperative level was set."},
    {Draw(0x00D7), "Surface doesn't currently have a color key"},
    {Draw(0x00DC), "Operation could not be carried out because there is no hardware support "
                   "of the destination color key."},
    {Draw(0x00E1), "Operation requires the application to have exclusive mode but the "
                   "application does not have exclusive mode."},
    {Draw(0x00E6), "Flipping visible surfaces is not supported."},
    {Draw(0x00F0), "There is no GDI present."},
    {Draw(0x00FA), "Operation could not be carried out because there is no mirroring hardware "
                   "present or available."},
    {Draw(0x00FF), "The requested item was not found."},
    {Draw(0x0104), "Operation could not be carried out because there is no overlay hardware "
                   "present or available."},
    {Draw(0x0118), "Operation could not be carried out because there is no appropriate raster "
                   "operation hardware present or available."},
    {Draw(0x0122), "Operation could not be carried out because there is no rotation hardware "
                   "present or available."},
    {Draw(0x0136), "Operation could not be carried out because there is no hardware support "
                   "for stretching."},
    {Draw(0x013C), "The surface does not use a 4-bit color palette and the operation requires "
                   "one."},
    {Draw(0x013D), "The surface does not use a 4-bit color index palette and the operation "
                   "requires one."},
    {Draw(0x0140), "The surface is not in 8-bit color mode and the operation requires 8-bit "
                   "color."},
    {Draw(0x014A), "Operation could not be carried out because there is no texture mapping "
                   "hardware present or available."},
    {Draw(0x014F), "Operation could not be carried out because there is no hardware support "
                   "for vertical blank synchronized operations."},
    {Draw(0x0154), "Operation could not be carried out because there is no hardware support "
                   "for Z-buffer blitting."},
    {Draw(0x015E), "Overlay surfaces could not be layered by their order because the hardware "
                   "does not support layering of overlays."},
    {Draw(0x0168), "The hardware needed for the requested operation has already been "
                   "allocated."},
    {Draw(0x017C), "DirectDraw does not have enough memory to perform the operation."},
    {Draw(0x017E), "The hardware does not support clipped overlays."},
    {Draw(0x0180), "Can only have ony color key active at one time for overlays."},
    {Draw(0x0183), "Access to this palette is being refused because the palette is already "
                   "locked by another thread."},
    {Draw(0x0190), "No source color key was specified for this operation."},
    {Draw(0x019A), "This surface is already attached to the surface it is being attached to."},
    {Draw(0x01A4), "This surface is already a dependency of the surface it is being made a "
                   "dependency of."},
    {Draw(0x01AE), "Access to this surface is being refused because the surface is already "
                   "locked by another thread."},
    {Draw(0x01B8), "Access to this surface is being refused because the surface is obscured."},
    {Draw(0x01C2), "Access to this surface is being refused because the surface memory is "
                   "gone. The DirectDrawSurface object representing this surface should have "
                   "Restore called on it."},
    {Draw(0x01CC), "The requested surface is not attached."},
    {Draw(0x01D6), "The height requested by DirectDraw is too large."},
    {Draw(0x01E0), "The size requested by DirectDraw is too large."},
    {Draw(0x01EA), "The width requested by DirectDraw is too large."},
    {Draw(0x01FE), "The pixel format requested is not supported by DirectDraw."},
    {Draw(0x0208), "The bit mask in the pixel format requested is not supported by "
                   "DirectDraw."},
    {Draw(0x0219), "A vertical blank is in progress."},
    {Draw(0x021C), "The previous blit operation that is transferring information to or from "
                   "this surface is incomplete."},
    {Draw(0x0230), "The rectangle provided was not horizontally aligned on the required "
                   "boundary."},
    {Draw(0x0231), "The identifier passed to the create function is not a valid DirectDraw "
                   "driver identifier."},
    {Draw(0x0232), "A DirectDraw object representing this driver has already been created for "
                   "this process."},
    {Draw(0x0233), "A hardware-only DirectDraw object creation was attempted but the driver "
                   "did not support any hardware."},
    {Draw(0x0234), "This process has already created a primary surface."},
    {Draw(0x0235), "Software emulation is not available."},
    {Draw(0x0236), "The region passed to the clipper's clip list is too small."},
    {Draw(0x0237), "An attempt was made to set a clip list for a clipper object that is "
                   "already monitoring a window."},
    {Draw(0x0238), "No clipper object is attached to the surface object."},
    {Draw(0x0239), "The clipper notification requires a window handle, or no window handle "
                   "has been set as the cooperative level window handle."},
    {Draw(0x023A), "The window handle used by DirectDraw has been subclassed."},
    {Draw(0x023B), "The cooperative level window handle has already been set and cannot be "
                   "reset while surfaces or palettes exist."},
    {Draw(0x023C), "No palette object is attached to this surface."},
    {Draw(0x023D), "There is no hardware support for 16 or 256 color palettes."},
    {Draw(0x023E), "A fast blit cannot be used while a clipper is attached to the destination "
                   "surface."},
    {Draw(0x023F), "No blitter hardware is present."},
    {Draw(0x0240), "No raster operation hardware is present."},
    {Draw(0x0241), "The overlay operation was requested on an overlay that is not visible."},
    {Draw(0x0242), "The overlay position was requested on an overlay that has no destination "
                   "set."},
    {Draw(0x0243), "The position of the overlay on the destination is no longer legal."},
    {Draw(0x0244), "The overlay operation was requested on a surface that is not an overlay."},
    {Draw(0x0245), "An attempt was made to set the cooperative level when it was already set "
                   "to exclusive."},
    {Draw(0x0246), "An attempt was made to flip a surface that is not flippable."},
    {Draw(0x0247), "The surface cannot be duplicated because it is a primary, 3D or implicitly "
                   "created surface."},
    {Draw(0x0248), "The surface was not locked, and an attempt was made to unlock it."},
    {Draw(0x0249), "A device context could not be created for this surface."},
    {Draw(0x024A), "No device context was ever created for this surface."},
    {Draw(0x024B), "This surface cannot be restored because it was created in a different "
                   "mode."},
    {Draw(0x024C), "This surface cannot be restored because it is an implicitly created "
                   "surface."},
    {Draw(0x024D), "The surface is not attached to a palette and the operation requires one."},
    {Draw(0x02BC), "D3DERR_BADMAJORVERSION"},
    {Draw(0x02BD), "D3DERR_BADMINORVERSION"},
    {Draw(0x02C6), "D3DERR_EXECUTE_CREATE_FAILED"},
    {Draw(0x02C7), "D3DERR_EXECUTE_DESTROY_FAILED"},
    {Draw(0x02C8), "D3DERR_EXECUTE_LOCK_FAILED"},
    {Draw(0x02C9), "D3DERR_EXECUTE_UNLOCK_FAILED"},
    {Draw(0x02CA), "D3DERR_EXECUTE_LOCKED"},
    {Draw(0x02CB), "D3DERR_EXECUTE_NOT_LOCKED"},
    {Draw(0x02CC), "D3DERR_EXECUTE_FAILED"},
    {Draw(0x02CD), "D3DERR_EXECUTE_CLIPPED_FAILED"},
    {Draw(0x02D0), "D3DERR_TEXTURE_NO_SUPPORT"},
    {Draw(0x02D1), "D3DERR_TEXTURE_CREATE_FAILED"},
    {Draw(0x02D2), "D3DERR_TEXTURE_DESTROY_FAILED"},
    {Draw(0x02D3), "D3DERR_TEXTURE_LOCK_FAILED"},
    {Draw(0x02D4), "D3DERR_TEXTURE_UNLOCK_FAILED"},
    {Draw(0x02D5), "D3DERR_TEXTURE_LOAD_FAILED"},
    {Draw(0x02D7), "D3DERR_TEXTURELOCKED"},
    {Draw(0x02D8), "D3DERR_TEXTURE_NOT_LOCKED"},
    {Draw(0x02DA), "D3DERR_MATRIX_CREATE_FAILED"},
    {Draw(0x02DB), "D3DERR_MATRIX_DESTROY_FAILED"},
    {Draw(0x02DC), "D3DERR_MATRIX_SETDATA_FAILED"},
    {Draw(0x02DE), "D3DERR_SETVIEWPORTDATA_FAILED"},
    {Draw(0x02E4), "D3DERR_MATERIAL_CREATE_FAILED"},
    {Draw(0x02E5), "D3DERR_MATERIAL_DESTROY_FAILED"},
    {Draw(0x02E6), "D3DERR_MATERIAL_SETDATA_FAILED"},
    {Draw(0x02EE), "D3DERR_LIGHT_SET_FAILED"},
    {Draw(0x030D), "D3DRMERR_BADOBJECT"},
    {Draw(0x030E), "D3DRMERR_BADTYPE"},
    {Draw(0x030F), "D3DRMERR_BADALLOC"},
    {Draw(0x0310), "D3DRMERR_FACEUSED"},
    {Draw(0x0311), "D3DRMERR_NOTFOUND"},
    {Draw(0x0312), "D3DRMERR_NOTDONEYET"},
    {Draw(0x0313), "The file was not found."},
    {Draw(0x0314), "D3DRMERR_BADFILE"},
    {Draw(0x0315), "D3DRMERR_BADDEVICE"},
    {Draw(0x0316), "D3DRMERR_BADVALUE"},
    {Draw(0x0317), "D3DRMERR_BADMAJORVERSION"},
    {Draw(0x0318), "D3DRMERR_BADMINORVERSION"},
    {Draw(0x0319), "D3DRMERR_UNABLETOEXECUTE"},
};

// Walks the table once and compares each row with the one before it. The comparison is strict, so
// a code entered twice fails just as a misplaced one does; with a duplicate, the search would only
// ever reach the first of the two rows and the second text would be dead. It has to stay
// constexpr, since its one use is in a static_assert.
constexpr bool IsSortedByCode() {
    // Starts at 1 because row 0 has no predecessor; 130 rows make 129 comparisons.
    for (std::size_t i = 1; i < std::size(kErrorTexts); ++i)
        if (!(kErrorTexts[i - 1].code < kErrorTexts[i].code))
            return false;
    // Neighbours in strict order are enough: the relation carries along the chain, so any earlier
    // row is below any later one.
    return true;
}
// Without this order the bisection could discard the half that holds the code and report a known
// error as unrecognized. A new row therefore goes in at its place by value, not at the end: a
// Draw(0x0101) would belong between Draw(0x00FF) and Draw(0x0104).
static_assert(IsSortedByCode(), "the error table is searched by bisection");
// Catches what the order check cannot: a table that loses a row is still sorted. Whoever adds or
// removes a row on purpose has to change this number with it.
static_assert(std::size(kErrorTexts) == 130);

} // namespace

// Looks for an exact match of the whole value, so success codes other than zero get the fallback
// text as well. Both outcomes return a pointer to a literal that lives as long as the program; the
// caller must neither free nor modify it, and may keep it across later calls.
const char* DirectXErrorToString(platform::HResult result) {
    const auto* end = std::end(kErrorTexts);
    // Finds the first row whose code is not below the result, in about eight comparisons for 130
    // rows. That row is only a candidate: 0x88760005 lands on its own row, 0x88760006 lands on the
    // row of Draw(0x000A), and 0x8876031A, above the last row, gives the end pointer. The lambda
    // takes the row first and the bare code second, the argument order lower_bound uses, so no
    // dummy row has to be made for the search.
    const auto* found = std::lower_bound(
        std::begin(kErrorTexts), end, result,
        [](const ErrorText& entry, platform::HResult code) { return entry.code < code; });
    // The end test must come first, as the end pointer has no row to read. The second test rejects
    // a neighbour: for 0x00000001 the search stops at 0x80004001, and without the comparison the
    // caller would be told "Action not supported."
    if (found == end || found->code != result)
        return "Unrecognized error value.";
    return found->text;
}
