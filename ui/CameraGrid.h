// The main window's 3 x 3 live grid: the nine cells and the rule that ties them to the
// camera list and table. List row i, record i of theSetting.m_arrCamera and cell i
// belong to the same camera. Only records 0 to 8 have a cell; a record beyond the
// ninth is listed but never run.
//
// No call here waits for a capture thread: a stop only asks the thread to end.
#pragma once

#include "store/Records.h"
#include "ui/DlgCam.h"

constexpr int CAMERA_CELLS = 9;

class CCameraGrid {
public:
    // Creates the cells' windows inside the group box and shows them.
    void Create(CWnd* pGroup);
    // Gaps between cells in pixels, used from the next Layout on.
    void SetGaps(int nGapX, int nGapY);
    // Places the cells in three rows of three inside the group box, leaving room at
    // the top for its caption. Nothing happens without a group box.
    void Layout(CWnd* pGroup);

    // The cell of a list row (a record's table index); nullptr outside 0 to 8.
    CDlgCam* CellAt(int nRow);
    CDlgCam* begin() { return m_dlgCam; }
    CDlgCam* end() { return m_dlgCam + CAMERA_CELLS; }

    // The row's cell takes the record, and the title when one is given; it is neither
    // started nor stopped.
    void Assign(int nRow, const CAMERAINFO& info, const char* pszTitle = nullptr);
    // Restarts the row's cell: running with TRUE, stopped with FALSE.
    void Restart(int nRow, BOOL bStart);
    // The cell of the record's table index, found by its number and name, takes the
    // record and is restarted running (TRUE) or stopped (FALSE).
    void RestartCamera(const CAMERAINFO& info, BOOL bStart);
    // After the row's record left the table (and the table was reloaded): the cells
    // behind it move up one with their running state, and the last one takes the
    // record that moved into its index, stopped, or is emptied.
    void RemoveRow(int nRow);
    // Gives every stored camera its cell anew and starts (TRUE) or stops (FALSE) it;
    // a cell left without a record is stopped and emptied.
    void RestartAll(BOOL bStart);
    // Tells every capture thread to stop; the program's shut-down waits for them.
    void StopAll();

private:
    CDlgCam m_dlgCam[CAMERA_CELLS];
    int m_nGapX = 0;
    int m_nGapY = 0;
};
