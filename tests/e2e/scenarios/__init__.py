"""The scenarios, one file for each area of the program."""
