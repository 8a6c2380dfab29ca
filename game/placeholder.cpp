namespace ringmerge {}
