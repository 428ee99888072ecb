#pragma once
// Look of the results grids: the date column is a fixed column drawn in the style of the grid's
// header sections, apart from the result columns.

class QTableView;

// Draws column 0 of `view` (the row dates) as header sections; the cells keep their texts.
void show_date_column_as_header(QTableView* view);
