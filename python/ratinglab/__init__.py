"""ratinglab: readers of the toolkit's files as numpy arrays, and plots of an
experiment (python3 -m ratinglab.plot EXP).

One module per family of files:

  packed_views     data/*.dat of pack_training (read_packed_views, read_view)
  neighbours       data/rmse*.dat of movie_rmse (read_neighbours)
  prepared_inputs  userdata1, shortuserids2, statistics, movieend, movienames, scores,
                   userids2, probe (read_userdata, read_probe, ...)
  category_models  weights.dat, weightsb.dat, member files (read_weights, ...)
  bin_maps         swapn2.dat (read_bin_maps)
  query_list       predictdata.dat, qualifying.txt, qualifying_answers.txt
  reports          results.txt, errorbyrating.txt, errorbysize.txt, predictions.csv,
                   summary.json
  experiment       an experiment folder of run_experiment

Every reader checks the file's length against its layout and raises LayoutError
("PATH: FIELD VALUE gives EXPECTED bytes, the file holds LENGTH") when it does not fit.
Needs numpy; the plots need matplotlib as well.
"""

from ._layout import LayoutError

__all__ = ["LayoutError"]
