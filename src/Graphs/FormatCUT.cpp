// placeholder until this reader lands
