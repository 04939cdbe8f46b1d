#pragma once
// Text, number and SQL-quoting helpers.
